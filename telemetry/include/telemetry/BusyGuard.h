#pragma once

#include "telemetry/StatusFields.h"

namespace orbilog {

// Busy on construction, idle when it goes, however the work in its scope
// ended: normally, with an early return or by an exception. Guards may nest:
// busy twice or idle twice is harmless to every sink.
class BusyGuard {
public:
    explicit BusyGuard(StatusFields& fields) : fields_(fields) { fields_.SetBusy(true); }
    ~BusyGuard() {
        try {
            fields_.SetBusy(false);
        } catch (...) {
            // Idle is all that is left to say; an exception here would end the program.
        }
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    StatusFields& fields_;
};

}  // namespace orbilog
