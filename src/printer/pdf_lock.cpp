/*
 * Every caller in the process shares one function-local mutex, which stays locked while the
 * returned lock lives.
 */
#include "printer/pdf_lock.hpp"

namespace till::printer {

std::unique_lock<std::mutex> lock_pdf()
{
    static std::mutex pdf;
    return std::unique_lock(pdf);
}

} // namespace till::printer
