#include "telemetry/StatusFields.h"

namespace orbilog {

std::string FieldName(FieldId field) {
    switch (field.Kind) {
        case FieldKind::Text1: return "Text1(" + std::to_string(field.Index) + ")";
        case FieldKind::Text2: return "Text2";
        case FieldKind::Text3: return "Text3(" + std::to_string(field.Index) + ")";
        case FieldKind::Text4: return "Text4";
    }
    return {};
}

}  // namespace orbilog
