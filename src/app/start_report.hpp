#pragma once

#include "handles/file_descriptor.hpp"

namespace till::app {

// The report to the launcher that started this process that the till has started
// cleanly: one byte on the descriptor ORVANE_READY_FD names. A till started
// otherwise has no descriptor and reports to nobody.
class StartReport {
public:
    // Takes the descriptor out of the environment and marks it closed on exec, so
    // the web view's processes and a restarted till do not hold it. Call before any
    // other thread or process starts.
    static StartReport from_environment();

    // The first call reports; later ones do nothing.
    void started();

private:
    explicit StartReport(handles::FileDescriptor descriptor) : descriptor_(std::move(descriptor)) { }

    handles::FileDescriptor descriptor_;
};

} // namespace till::app
