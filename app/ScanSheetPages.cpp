/*
 * Builds the page list by testing the combined kind bits against one mask per page, in table
 * order.
 */
#include "app/ScanSheetPages.h"

std::vector<ScanSheetPage> ScanSheetPages(const ScanSheetFacts& facts) {
    using P = ScanSheetPage;
    std::vector<P> pages{P::EasySetup};
    if (facts.deviceManager) {
        const uint32_t kinds = facts.kindBits;
        const struct {
            uint32_t bits;
            P page;
        } byKind[] = {{0x103, P::Satellite}, {0x84, P::Cable}, {0x700000, P::ClearQam},
                      {0x78, P::Terrestrial}, {0x1FE00, P::AnalogTv}};
        for (const auto& entry : byKind) {
            // One shared bit is enough to add a page.
            if (kinds & entry.bits) {
                pages.push_back(entry.page);
            }
        }
        // These bits lie within the AnalogTv mask, so an Fm page comes with an AnalogTv page.
        if (facts.fmDeviceCount > 0 && (kinds & 0x1E00)) {
            pages.push_back(P::Fm);
        }
    }
    pages.push_back(P::Device);
    return pages;
}
