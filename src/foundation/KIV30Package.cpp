// The package frame of KIV30, the base run-time package: its information
// record and its source modules in the package's order, with the start-up
// and shut-down steps they hook in (see src/PACKAGES.md).
// Listed last among the package's sources.
#include <iterator>

#include "platform/core/Modules.h"

KIV_RESOURCE_TABLE(kivResources_KIV30);

namespace kiv {
// Start-up and shut-down steps, defined by their modules. A module that
// brings a step declares it here and names it in its row below.
void KivbtnStartUp();
void KivbtnShutDown();
void KivcompfStartUp();
void KivcompfShutDown();
void KivcurlbStartUp();
void KivcurlbShutDown();
void KivlabelStartUp();
void KivlabelShutDown();
void KivpanelStartUp();
void KivpanelShutDown();
void KivshapeStartUp();
void KivshapeShutDown();
void KivsplitStartUp();
void KivsplitShutDown();
void KivwavStartUp();
void KivwavShutDown();
}  // namespace kiv

namespace {

constexpr plat::TUnitEntry kUnits[] = {
    {"Kivforms", nullptr, nullptr},
    {"Kivatlab", nullptr, nullptr},
    {"Kivconst", nullptr, nullptr},
    {"Stopform", nullptr, nullptr},
    // start-up: registers the wave sound components and buttons for streaming
    {"Kivwav", &kiv::KivwavStartUp, &kiv::KivwavShutDown},
    {"Kivmem", nullptr, nullptr},
    // start-up: creates the module-wide list and registers the buttons; shut-down undoes both
    {"Kivbtn", &kiv::KivbtnStartUp, &kiv::KivbtnShutDown},
    {"Kivexctl", nullptr, nullptr},
    {"Kivutilm", nullptr, nullptr},
    {"Kivutilg", nullptr, nullptr},
    {"Kivutilf", nullptr, nullptr},
    {"Kivutil", nullptr, nullptr},
    {"Kivtimag", nullptr, nullptr},
    {"Kivsubfm", nullptr, nullptr},
    // start-up: installs the four-way cursor KIVCRSIZE as screen cursor -18 and registers the splits
    {"Kivsplit", &kiv::KivsplitStartUp, &kiv::KivsplitShutDown},
    {"Kivpanel", &kiv::KivpanelStartUp, &kiv::KivpanelShutDown},  // registers the panels and the hint bar
    {"Kivshape", &kiv::KivshapeStartUp, &kiv::KivshapeShutDown},  // registers TkivShape, TLine and TFrame
    {"Kivmm", nullptr, nullptr},
    {"Kivhandl", nullptr, nullptr},
    {"Kivmemo", nullptr, nullptr},
    {"Kivlist", nullptr, nullptr},
    {"Kivlabel", &kiv::KivlabelStartUp, &kiv::KivlabelShutDown},  // registers TRotLabel for streaming
    {"Kivkeys", nullptr, nullptr},
    {"Kivhighl", nullptr, nullptr},
    {"Kivfdir", nullptr, nullptr},
    {"Kivexcep", nullptr, nullptr},
    // start-up: loads the word "and" (16235) and registers TCurrencyLabel; shut-down undoes both
    {"Kivcurlb", &kiv::KivcurlbStartUp, &kiv::KivcurlbShutDown},
    // start-up: registers TFormSaver, TFormMessageHook and TFormSizer for streaming
    {"Kivcompf", &kiv::KivcompfStartUp, &kiv::KivcompfShutDown},
    {"Stopwtch", nullptr, nullptr},
};

constexpr plat::TPackageInfo kPackage = {
    "KIV30", plat::puRunTimeOnly, nullptr, 0, kUnits, static_cast<uint32_t>(std::size(kUnits)), &kivResources_KIV30,
};

}  // namespace

KIV_PACKAGE(kPackage)
