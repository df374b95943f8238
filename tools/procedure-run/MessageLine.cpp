/*
 * Turns a window message into a printable line: a table keyed by the message number says how to
 * read each parameter, and each is then formatted that way. The table must match what the senders
 * pass, because a parameter marked as text or counts is followed as a pointer.
 */
#include "tools/procedure-run/MessageLine.h"

#include <cinttypes>
#include <cstdio>

#include "Procedure/ProcedureMessages.h"
#include "engine/patch/PatchMessages.h"

namespace {

enum class Param { Number, Text, Counts };

struct Shape {
    Param wParam;
    Param lParam;
};

Shape ShapeOf(plat::UINT message) {
    switch (message) {
        case WM_PROC_NEW_VERSION:
        case WM_PROC_CUR_VERSION:
        case WM_PROC_REPAIR_FILE_NAME:
            return {Param::Text, Param::Number};
        case WM_PROC_SPEED:
        case WM_PROC_PATCH_TOTAL:
        case WM_PROC_PATCH_BYTES:
        case WM_PROC_INSTALL_TOTAL:
        case WM_PROC_INSTALL_BYTES:
        case WM_PATCH_FILE_NAME:
        case WM_PATCH_INSTALL_PACKAGE:
            return {Param::Number, Param::Text};
        case WM_PATCH_PHASE_TOTALS:
        case WM_PATCH_INSTALL_TOTALS:
            return {Param::Number, Param::Counts};
        default:
            return {Param::Number, Param::Number};
    }
}

std::string Format(Param kind, intptr_t value) {
    // Room enough for four ints: at most 11 characters each plus five of punctuation, 49 in all.
    char text[64] = {};
    if (kind == Param::Number) {
        std::snprintf(text, sizeof(text), "%" PRIdPTR, value);
        return text;
    }
    // Tested after the number case, so a zero number prints as 0 and only a missing text or record
    // prints as null.
    if (value == 0) {
        return "null";
    }
    if (kind == Param::Counts) {
        const auto* counts = reinterpret_cast<const PatchPhaseCounts*>(value);
        std::snprintf(text, sizeof(text), "{%d,%d,%d,%d}", counts->steps, counts->newCount,
                      counts->updateCount, counts->deleteCount);
        return text;
    }
    return std::string("\"") + reinterpret_cast<const char*>(value) + "\"";
}

}  // namespace

// The pointers are read during the call, so they must still be valid then. The signed cast shows a
// wParam of -1 as -1.
std::string FormatMessageLine(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    const Shape shape = ShapeOf(message);
    char id[16] = {};
    std::snprintf(id, sizeof(id), "0x%04X", static_cast<unsigned>(message));
    return std::string(id) + " " + Format(shape.wParam, static_cast<intptr_t>(wParam)) + " " +
           Format(shape.lParam, static_cast<intptr_t>(lParam));
}
