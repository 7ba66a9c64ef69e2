#pragma once

// How many documents each request of an export asks for.

namespace orv::admin {

// Documents read in one request of the export, at most and at least.
constexpr int kExportPage = 1000;
constexpr int kExportPageMin = 50;
// A page answered faster than this lets the next one grow back.
constexpr long long kExportPageQuickMs = 2000;

enum class ExportPageOutcome { DeadlineExceeded, Quick, Slow };

// The size of the next request after one of `asked` documents. A page that met
// its deadline is asked again at half the size (reading twice changes
// nothing); a quick page lets the size grow back to the full page. A slow page
// keeps its size: the cloud database's emulator spends a fixed time on every
// request in proportion to the whole collection, so smaller pages would only
// mean more of those requests.
constexpr int nextExportPage(int asked, ExportPageOutcome outcome) {
    switch (outcome) {
    case ExportPageOutcome::DeadlineExceeded:
        return asked / 2 > kExportPageMin ? asked / 2 : kExportPageMin;
    case ExportPageOutcome::Quick:
        return asked * 2 < kExportPage ? asked * 2 : kExportPage;
    case ExportPageOutcome::Slow:
        break;
    }
    return asked;
}

} // namespace orv::admin
