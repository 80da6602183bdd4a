// The package frame of KIVDB30, the data-aware run-time package: its
// information record and its source modules in the package's order, with the
// start-up and shut-down steps they hook in (see the design note of
// foundation/Kivconst.h). Listed last among the package's sources.
#include <iterator>

#include "platform/core/Modules.h"

KIV_RESOURCE_TABLE(kivResources_KIVDB30);

namespace kiv {
// Start-up and shut-down steps, defined by their modules. A module that
// brings a step declares it here and names it in its row below.
void KivdbaccStartUp();
void KivdbaccShutDown();
void KivhgridStartUp();
void KivhgridShutDown();
void KivedwinStartUp();
void KivedwinShutDown();
void KivdbexcStartUp();
void KivdbexcShutDown();
void KivnpStartUp();
void KivnpShutDown();
void KivfdbmeStartUp();
void KivfdbmeShutDown();
void KivdbautStartUp();
void KivdbautShutDown();
void KivfiltrStartUp();
void KivfiltrShutDown();
void KivnpbtnStartUp();
void KivnpbtnShutDown();
void KivnpedtStartUp();
void KivnpedtShutDown();
void KivfnpdsStartUp();
void KivfnpdsShutDown();
void KivfnpdgStartUp();
void KivfnpdgShutDown();
void KivfnphgStartUp();
void KivfnphgShutDown();
void KivfnpsgStartUp();
void KivfnpsgShutDown();
}  // namespace kiv

namespace {

constexpr plat::TUnitEntry kUnits[] = {
    {"Kivfrnge", nullptr, nullptr},
    {"Kivfqryp", nullptr, nullptr},
    {"Kivutild", nullptr, nullptr},
    {"Kivnpinf", nullptr, nullptr},
    {"Kivfinfo", nullptr, nullptr},
    {"Kivnp", &kiv::KivnpStartUp, &kiv::KivnpShutDown},  // start-up: creates NavPanelNotifier; shut-down frees it
    {"Kivfnpsg", &kiv::KivfnpsgStartUp, &kiv::KivfnpsgShutDown},  // registers the split view
    {"Kivedwin", &kiv::KivedwinStartUp, &kiv::KivedwinShutDown},  // registers TDBEditWin for streaming
    {"Kivfdbim", nullptr, nullptr},
    {"Kivfdbme", &kiv::KivfdbmeStartUp, &kiv::KivfdbmeShutDown},  // registers the menu classes its forms name
    {"Kivdbaut", &kiv::KivdbautStartUp, &kiv::KivdbautShutDown},  // registers TDBAutoEdit for streaming
    {"Kivnpedt", &kiv::KivnpedtStartUp,
     &kiv::KivnpedtShutDown},  // registers TnpFindReplace and TnpBlobEdit for streaming
    {"Kivffind", nullptr, nullptr},
    {"Kivnpbtn", &kiv::KivnpbtnStartUp, &kiv::KivnpbtnShutDown},  // registers the navigation buttons for streaming
    {"Kivhgrid", &kiv::KivhgridStartUp, &kiv::KivhgridShutDown},  // registers THDBGrid for streaming
    {"Kivfnphg", &kiv::KivfnphgStartUp, &kiv::KivfnphgShutDown},  // registers the horizontal grid view
    {"Kivfnpds", &kiv::KivfnpdsStartUp, &kiv::KivfnpdsShutDown},  // registers the record view for streaming
    {"Kivfnpdg", &kiv::KivfnpdgStartUp, &kiv::KivfnpdgShutDown},  // registers the grid view
    {"Kivnpflt", nullptr, nullptr},
    {"Kivffndk", nullptr, nullptr},
    {"Kivdbrng", nullptr, nullptr},
    {"Kivfiltr", &kiv::KivfiltrStartUp, &kiv::KivfiltrShutDown},  // registers TDBFilter for streaming
    {"Kivfflds", nullptr, nullptr},
    {"Kivffltr", nullptr, nullptr},
    {"Kividcbo", nullptr, nullptr},
    {"Kivdblr", nullptr, nullptr},
    {"Kivdbgrd", nullptr, nullptr},
    {"Kivdbctl", nullptr, nullptr},
    {"Kivdbexc", &kiv::KivdbexcStartUp, &kiv::KivdbexcShutDown},  // registers the two handlers for streaming
    {"Kivdbcur", nullptr, nullptr},
    {"Kivdbatl", nullptr, nullptr},
    {"Kivdbacc", &kiv::KivdbaccStartUp, &kiv::KivdbaccShutDown},  // registers the local datasets for streaming
};

constexpr const char* kRequires[] = {"KIV30"};

constexpr plat::TPackageInfo kPackage = {
    "KIVDB30",
    plat::puRunTimeOnly,
    kRequires,
    static_cast<uint32_t>(std::size(kRequires)),
    kUnits,
    static_cast<uint32_t>(std::size(kUnits)),
    &kivResources_KIVDB30,
};

}  // namespace

KIV_PACKAGE(kPackage)
