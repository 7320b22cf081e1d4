/*
 * Names the calling thread "main", then hands all work to till::app::run.
 */
#include <pthread.h>

#include "app/run.hpp"

int main()
{
    pthread_setname_np(pthread_self(), "main");
    till::app::run();
}
