// The program's own gadget classes, made once for the whole run.
#include "display/gadget_layer.h"

bool makeClasses(ClassRecord *table) {
    for (ClassRecord *record = table; record->make != nullptr; ++record) {
        record->cl = record->make();
        if (record->cl == nullptr) return false;
    }
    return true;
}

void freeClasses(ClassRecord *table) {
    for (ClassRecord *record = table; record->make != nullptr; ++record) {
        if (record->cl == nullptr) continue;
        if (record->free != nullptr) {
            record->free(record->cl);
        } else {
            FreeClass(record->cl);
        }
        record->cl = nullptr;
    }
}
