// orbilog-passsim: one station's capture of a pass, for the merge's
// benchmark. Every capture of a pass is made from the same beacon audio
// (the same LOG and --pass-seed); --seed makes each station's own noise,
// fades and clicks.
//
//   orbilog-passsim [OPTIONS] LOG OUT
//       --rate HZ          sample rate (48000)
//       --pass-seed S      of the beacon's gaps between frames: the same for every capture of a pass (1)
//       --seed S           of this capture's noise, fades and clicks (1)
//       --ebn0 DB          white noise at this Eb/N0 (none)
//       --start S          the capture begins S seconds into the pass (0)
//       --end S            and ends S seconds into it (the end of the pass)
//       --cut-end S        or S seconds before the end of the pass
//       --fade DB          slow fades down to this many dB (0)
//       --fade-period S    their period (6)
//       --clicks N         FM clicks a second (0)
//       --dropout S        the signal lost for S seconds,
//       --every S          once in S seconds,
//       --offset S         the first S seconds into the pass
//       --form FORM        wav16 flac ogg mp3 ... as orbilog-modsim (wav16)

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "BeaconSim.h"
#include "PassCaptures.h"

namespace {

using namespace orbilog::modem::sim;

int Usage() {
    std::fputs("Usage: orbilog-passsim [OPTIONS] LOG OUT\n", stderr);
    return 2;
}

bool Number(const char* text, double& value) {
    const std::string_view s(text);
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
    BeaconOptions beacon;
    CaptureOptions capture;
    FileForm form = FileForm::Wav16;
    double cutEnd = 0;
    const char* in = nullptr;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        double v = 0;
        if (arg == "--form" && i + 1 < argc) {
            if (!FileFormNamed(argv[++i], form)) return Usage();
        } else if (arg.starts_with("--")) {
            if (i + 1 >= argc || !Number(argv[i + 1], v)) return Usage();
            ++i;
            if (arg == "--rate") beacon.SampleRate = v;
            else if (arg == "--pass-seed") beacon.Seed = static_cast<std::uint64_t>(v);
            else if (arg == "--seed") capture.Seed = static_cast<std::uint64_t>(v);
            else if (arg == "--ebn0") capture.EbN0Db = v;
            else if (arg == "--start") capture.StartSeconds = v;
            else if (arg == "--end") capture.EndSeconds = v;
            else if (arg == "--cut-end") cutEnd = v;
            else if (arg == "--fade") capture.FadeDb = v;
            else if (arg == "--fade-period") capture.FadePeriodSeconds = v;
            else if (arg == "--clicks") capture.ClicksPerSecond = v;
            else if (arg == "--dropout") capture.DropoutSeconds = v;
            else if (arg == "--every") capture.DropoutEverySeconds = v;
            else if (arg == "--offset") capture.DropoutOffsetSeconds = v;
            else return Usage();
        } else if (!in) {
            in = argv[i];
        } else if (!out) {
            out = argv[i];
        } else {
            return Usage();
        }
    }
    if (!in || !out) return Usage();
    std::ifstream file(in, std::ios::binary);
    std::stringstream log;
    log << file.rdbuf();
    const std::vector<float> pass = ModulateBeacon(log.str(), beacon);
    if (cutEnd > 0) capture.EndSeconds = static_cast<double>(pass.size()) / beacon.SampleRate - cutEnd;
    const std::vector<float> audio = CapturePass(pass, beacon.SampleRate, capture);
    std::string reason;
    if (!WriteRecording(out, audio, static_cast<int>(std::lround(beacon.SampleRate)), form, reason)) {
        std::fprintf(stderr, "orbilog-passsim: %s: %s\n", out, reason.c_str());
        return 1;
    }
    return 0;
}
