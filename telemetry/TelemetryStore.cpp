/*
 * Holds the fixed names and units of the analog channels, where array position is the channel
 * number and units use UTF-8 for the micro and degree signs, and the steps that clear a
 * TelemetryStore. The constructor and ResetTelemetry fill every frame slot with NoValue;
 * ResetTelemetry also reloads ChannelTable and clears the counts and frame labels, and StartNewLog
 * adds a return to frame 0, empty digital words and the new log path.
 */
#include "telemetry/TelemetryStore.h"

namespace orbilog {
namespace {

// Name and unit of the 60 analog channels of UoSAT-2.
const std::array<ChannelInfo, AnalogChannels> kAnalogChannels = {{
    {"Solar Array -Y current", "mA"},
    {"Nav Mag X axis", "\u00B5T"},
    {"Nav Mag Z axis", "\u00B5T"},
    {"Nav mag Y axis", "\u00B5T"},
    {"Sun Sensor 1", ""},
    {"Sun Sensor 2", ""},
    {"Sun Sensor 3", ""},
    {"Sun Sensor 4", ""},
    {"Sun Sensor 5", ""},
    {"Sun Sensor 6", ""},
    {"Solar Array +Y Current", "mA"},
    {"NavMag Wing Temp", "\u00B0C"},
    {"Horizon Sensor", ""},
    {"435 MHz Beacon VCO", "V"},
    {"DCE RAM Unit current", "mA"},
    {"DCE CPU current", "mA"},
    {"DCE GMEM current", "mA"},
    {"Facet Temp +X", "\u00B0C"},
    {"Facet Temp +Y", "\u00B0C"},
    {"Facet Temp +Z", "\u00B0C"},
    {"SolarArray Curr -X", "mA"},
    {"+10V Line Current", "mA"},
    {"PCM Voltage +10V", "V"},
    {"P/W Logic Current (+5V)", "mA"},
    {"P/W Geiger Current (+14V)", "mA"},
    {"El.Sp. Curr(+10V)", "mA"},
    {"El.Sp. Curr(-10V)", "mA"},
    {"Facet Temp -X", "\u00B0C"},
    {"Facet Temp -Y", "\u00B0C"},
    {"Facet Temp -Z", "\u00B0C"},
    {"SolarArray Curr +X", "mA"},
    {" -10V Line Current", "mA"},
    {"PCM Voltage -10V", "V"},
    {"1802 Comp Curr(+10V)", "mA"},
    {"Digitalker Curr(+5V)", "mA"},
    {"145 MHz Beacon Power", "mW"},
    {"145 MHz Beacon Current", "mA"},
    {"145 MHz Beacon Temp", "\u00B0C"},
    {"CommandDec. Temp (+Y)", "\u00B0C"},
    {"Telemetry Temp (+X)", "\u00B0C"},
    {"SolarArray Volt (+30V)", "V"},
    {"+5V Line Current", "mA"},
    {"PCM Voltage +5V", "V"},
    {"DSR Current (+5V)", "mA"},
    {"Command RX Current", "mA"},
    {"435 MHz Beacon Power", "mW"},
    {"435 MHz Beacon Current", "mA"},
    {"435 MHz Beacon Temp", "\u00B0C"},
    {"P/W Temp (-X)", "\u00B0C"},
    {"BCR Temp (-Y)", "\u00B0C"},
    {"Battery Current", "mA"},
    {"+14V Line Current", "V"},
    {"Battery Voltage (+14V)", "V"},
    {"Battery Cell Volt.(MUX)", "V"},
    {"Telemetry Curr( +10V)", "mA"},
    {"2.4 GHz Beacon Power", "mW"},
    {"2.4 GHz Beacon Current", "mA"},
    {"Battery Temp", "\u00B0C"},
    {"2.4 GHz Beacon Temp", "\u00B0C"},
    {"CCD Camera Temp", "\u00B0C"},
}};

}  // namespace

// Slots not yet read hold NoValue from the start, the same mark a bad field leaves.
TelemetryStore::TelemetryStore() {
    for (FrameRecord& frame : FrameRecords) frame.fill(NoValue);
}

void ResetTelemetry(TelemetryStore& store) {
    // The copy overwrites any change made to ChannelTable since the last reset.
    for (std::size_t ch = 0; ch < kAnalogChannels.size(); ++ch) store.ChannelTable[ch] = kAnalogChannels[ch];
    store.GoodValueCount = 0;
    store.BadValueCount = 0;
    for (std::string& label : store.FrameLabels) label.clear();
    for (FrameRecord& frame : store.FrameRecords) frame.fill(NoValue);
}

void StartNewLog(TelemetryStore& store, const std::string& path) {
    ResetTelemetry(store);
    // ResetTelemetry leaves CurrentFrame, DigitalWords and LogPath alone; they are set here so a
    // new log starts at frame 0 with no digital words from the one before.
    store.CurrentFrame = 0;
    store.DigitalWords.fill(std::string());
    store.LogPath = path;
}

}  // namespace orbilog
