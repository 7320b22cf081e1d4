/*
 * Every caller in the process shares one function-local mutex, which stays locked while the
 * returned lock lives.
 */
#include "printer/cups/poppler_lock.hpp"

namespace till::printer::cups {

std::unique_lock<std::mutex> lock_poppler()
{
    static std::mutex poppler;
    return std::unique_lock(poppler);
}

} // namespace till::printer::cups
