#pragma once

#include "StatusFields.h"

namespace orbilog {

// Takes the busy pointer down when it goes out of scope, however the work
// in its scope ended: normally, with an early return or by an exception.
// The load puts the pointer up and normally takes it down itself; a second
// idle signal is harmless.
class BusyPointer {
public:
    explicit BusyPointer(StatusFields& fields) : fields_(fields) {}
    ~BusyPointer() { fields_.SetBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    StatusFields& fields_;
};

}  // namespace orbilog
