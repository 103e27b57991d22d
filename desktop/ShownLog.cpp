/*
 * Keeps its own copy of a telemetry store, the field texts and a title. GiveBack writes them into
 * a given store and fields and returns the title, leaving its copy unchanged, so it can be called
 * more than once.
 */
#include "desktop/ShownLog.h"

#include "desktop/MainWindowFields.h"

namespace orbilog {

ShownLog::ShownLog(const TelemetryStore& store, const MainWindowFields& fields, QString title)
    : store_(std::make_unique<TelemetryStore>(store)), texts_(fields.Texts()), title_(std::move(title)) {}

QString ShownLog::GiveBack(TelemetryStore& store, MainWindowFields& fields) const {
    store = *store_;
    for (int slot = 0; slot < FieldSlots; ++slot) fields.Write(FieldAtSlot(slot), texts_[static_cast<std::size_t>(slot)]);
    return title_;
}

}  // namespace orbilog
