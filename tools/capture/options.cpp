// Command-line options of quillmoor-capture. The interface is stable: tests,
// benchmarks and reviews parse what it writes.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/device/headless.h"
#include "platform/screen.h"
#include "tools/capture/capture.h"

// Turns the command line into a CaptureOptions and then checks that no two requested outputs land
// on one file. ParseCaptureOptions walks the arguments and hands each option with its value to
// ParseOne, which passes lists and sizes to small parsers that all rest on ParseInt. Results go
// straight into the caller's options, so a failed parse can leave them partly filled. OutputsApart
// reads the finished options and therefore belongs after a successful parse; it compares folder
// entries, not file contents.
static const char* const Usage
    = "usage: quillmoor-capture [options]\n"
      "  --fps N               frames per second of the virtual clock (default 60)\n"
      "  --seed N              random seed (default 1)\n"
      "  --keys LIST           space@MS,escape@MS,... key down at program time MS, up a frame later\n"
      "  --png-at LIST         show times T: first show frame at or after T as show-T.png\n"
      "  --png-frames LIST     frame indices or ranges A-B as frame-N.png\n"
      "  --out DIR             folder for PNG files (default .)\n"
      "  --frames-csv FILE     frame log: frame,program_ms,phase,show_ms,slot\n"
      "  --audio FILE          the mixed sound as a 44100 Hz 16-bit stereo WAV\n"
      "  --video FILE          frames and sound encoded by the system's ffmpeg (H.264 High, AAC)\n"
      "  --video-size WxH      size of the video, even numbers from 640x480 up to 7680x4320\n"
      "                        (default 640x480): the picture is scaled pixel-sharp, 4:3, with\n"
      "                        black bars, e.g. --video-size 1920x1080 for 1080p\n"
      "  --stats               per-slot frame timings, start-up time and total time\n"
      "  --dump-assets DIR     write every embedded picture and sound, then exit\n"
      "Exit status: the program's; 2 for bad options (two outputs naming one file\n"
      "included); 3 if an output could not be written (ffmpeg missing or failing, memory\n"
      "running out, standard output failing included) or a frame asked for was never\n"
      "reached. Files are written under NAME.partial-PID.EXT and renamed when complete.\n";

// Decimal digits with an optional leading minus, nothing else (strtoll would
// also take spaces and a plus), and within int64_t: a larger number is an
// error, never quietly the largest one.
static bool ParseInt(const char* s, int64_t& out)
{
    if (!s)
        return false;
    const char* digits = *s == '-' ? s + 1 : s;
    // Checked before strtoll, which would skip spaces and accept a plus: an empty string, "-",
    // "+5" and " 5" all stop here.
    if (*digits < '0' || *digits > '9')
        return false;
    char* end = nullptr;
    // strtoll sets errno only on failure, so an ERANGE left by an earlier call would otherwise
    // reject a good number.
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    // For "12x" end points at the x, so trailing text is refused; out is written only on success.
    if (*end != '\0' || errno == ERANGE)
        return false;
    out = v;
    return true;
}

// Empty items are kept: "1,,2" gives three parts and an empty string gives one empty part. The
// callers' number checks then refuse doubled or trailing commas.
static std::vector<std::string> SplitCommas(const char* s)
{
    std::vector<std::string> parts;
    std::string cur;
    for (const char* p = s; *p; p++) {
        if (*p == ',') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    parts.push_back(cur);
    return parts;
}

static bool ParseKeys(const char* list, std::vector<HeadlessKeyEvent>& keys)
{
    for (const std::string& item : SplitCommas(list)) {
        size_t at = item.find('@');
        int64_t ms;
        // The npos test must come first, since the next one adds to at. With "space@" the pointer
        // reaches the terminator and ParseInt refuses the empty text.
        if (at == std::string::npos || !ParseInt(item.c_str() + at + 1, ms) || ms < 0)
            return false;
        std::string name = item.substr(0, at);
        int key = name == "space" ? KeySpace : name == "escape" ? KeyEscape : -1;
        if (key < 0)
            return false;
        // Press and release carry the same time; "escape@500,space@100" ends up as space down,
        // space up, escape down, escape up. A repeated --keys adds to the list, and the sort
        // covers the whole of it.
        keys.push_back({ ms, key, true });
        keys.push_back({ ms, key, false }); // delivered one frame after the press
    }
    // Stable order by time keeps each press before its release.
    std::stable_sort(
        keys.begin(), keys.end(), [](const HeadlessKeyEvent& a, const HeadlessKeyEvent& b) { return a.AtMs < b.AtMs; });
    return true;
}

static bool ParseFrames(const char* list, std::vector<std::pair<int64_t, int64_t>>& ranges)
{
    for (const std::string& item : SplitCommas(list)) {
        // The search starts at index 1 so that a leading minus is not taken for the range
        // separator: "-5" is read as one number and refused as negative, while "10-20" splits at
        // index 2.
        size_t dash = item.find('-', 1);
        int64_t a, b;
        if (dash == std::string::npos) {
            if (!ParseInt(item.c_str(), a) || a < 0)
                return false;
            // A single frame is stored as a range with equal ends; both ends are inclusive.
            b = a;
        } else if (!ParseInt(item.substr(0, dash).c_str(), a) || !ParseInt(item.c_str() + dash + 1, b) || a < 0
            || b < a) {
            return false;
        }
        ranges.push_back({ a, b });
    }
    return true;
}

// WxH with even sides (yuv420p halves both) no smaller than the frame itself.
static bool ParseSize(const char* s, int& width, int& height)
{
    // Splits at the first x, so in "640x480x2" the height text is "480x2", which ParseInt refuses.
    const char* x = std::strchr(s, 'x');
    int64_t w, h;
    if (!x || !ParseInt(std::string(s, x).c_str(), w) || !ParseInt(x + 1, h))
        return false;
    // The limits are tested on the 64-bit values, before the narrowing to int could change a huge
    // number into an acceptable one.
    if (w < 640 || h < 480 || w > 7680 || h > 4320 || w % 2 || h % 2)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

// False means either an unknown option or a bad value; the caller tells them apart only through
// AllowedValues. val must not be null.
static bool ParseOne(const char* opt, const char* val, CaptureOptions& o)
{
    int64_t n;
    if (!std::strcmp(opt, "--video-size"))
        return ParseSize(val, o.VideoWidth, o.VideoHeight);
    if (!std::strcmp(opt, "--fps"))
        return ParseInt(val, n) && n > 0 && n <= 1000 && (o.Fps = int(n), true);
    // The comma expression stores the seed and yields true, so seed 0 is not mistaken for a
    // failure. Negative seeds wrap: -1 becomes 18446744073709551615.
    if (!std::strcmp(opt, "--seed"))
        return ParseInt(val, n) && (o.Seed = uint64_t(n), true);
    if (!std::strcmp(opt, "--keys"))
        return ParseKeys(val, o.Keys);
    if (!std::strcmp(opt, "--png-at")) {
        for (const std::string& t : SplitCommas(val)) {
            if (!ParseInt(t.c_str(), n) || n < 0)
                return false;
            o.PngAt.push_back(n);
        }
        return true;
    }
    if (!std::strcmp(opt, "--png-frames"))
        return ParseFrames(val, o.PngFrames);
    // The remaining options just store text, so a repeated one keeps its last value, unlike the
    // lists, which grow.
    std::string* target = !std::strcmp(opt, "--out") ? &o.OutDir
        : !std::strcmp(opt, "--frames-csv")          ? &o.FramesCsv
        : !std::strcmp(opt, "--audio")               ? &o.AudioFile
        : !std::strcmp(opt, "--video")               ? &o.VideoFile
        : !std::strcmp(opt, "--dump-assets")         ? &o.DumpDir
                                                     : nullptr;
    if (!target || !*val)
        return false;
    *target = val;
    return true;
}

// What a bad value of an option with limits should have been.
static const char* AllowedValues(const char* opt)
{
    if (!std::strcmp(opt, "--fps"))
        return "a whole number from 1 to 1000";
    if (!std::strcmp(opt, "--video-size"))
        return "WxH, even numbers from 640x480 up to 7680x4320";
    if (!std::strcmp(opt, "--seed"))
        return "a whole number from -9223372036854775808 to 9223372036854775807";
    if (!std::strcmp(opt, "--png-at"))
        return "show times in ms, each 0 or more";
    // Null makes the caller print the shorter message. The texts above repeat limits enforced by
    // ParseOne and ParseSize, so change both together.
    return nullptr;
}

bool ParseCaptureOptions(int argc, char** argv, CaptureOptions& o)
{
    for (int i = 1; i < argc; i++) {
        bool ok;
        // Acts when reached: a bad option before it is reported instead, and those after it are
        // not looked at.
        if (!std::strcmp(argv[i], "--help")) {
            std::fputs(Usage, stdout);
            std::exit(StandardOutputWritten() ? 0 : 3);
        }
        if (!std::strcmp(argv[i], "--stats"))
            ok = (o.Stats = true);
        else
            ok = i + 1 < argc && ParseOne(argv[i], argv[i + 1], o) && ++i;
        if (!ok) {
            const char* allowed = i + 1 < argc ? AllowedValues(argv[i]) : nullptr;
            if (allowed)
                std::fprintf(stderr, "quillmoor-capture: bad option '%s %s': %s takes %s\n%s", argv[i], argv[i + 1],
                    argv[i], allowed, Usage);
            else
                std::fprintf(stderr, "quillmoor-capture: bad option '%s'\n%s", argv[i], Usage);
            return false;
        }
    }
    return true;
}

// One entry of a folder: the folder as the system finds it (links and dots
// resolved as far as it exists) and the name in it.
struct FolderEntry
{
    std::filesystem::path Folder;
    std::string Name;
};

// Only the parent folder is resolved, not the last name: a rename replaces a link of that name,
// not its target. If resolving fails, the folder is tidied as text only.
static FolderEntry EntryOf(const std::string& file)
{
    std::error_code e;
    std::filesystem::path p = std::filesystem::absolute(file, e);
    std::filesystem::path folder = std::filesystem::weakly_canonical(p.parent_path(), e);
    return { e ? p.parent_path().lexically_normal() : folder, p.filename().string() };
}

// Outputs are renamed into place, so two are one file when they are one
// entry: the same name in the same folder (the same folder reached by two
// paths included, a bind mount or a link).
static bool SameEntry(const FolderEntry& a, const FolderEntry& b)
{
    if (a.Name != b.Name)
        return false;
    std::error_code e;
    // The file system is asked only when the paths differ; if it reports an error, as for a
    // missing folder, the two count as different.
    return a.Folder == b.Folder || std::filesystem::equivalent(a.Folder, b.Folder, e);
}

// Decimal digits as std::to_string writes them (no sign, no leading zero).
static bool PlainNumber(const std::string& s, int64_t& n)
{
    // At most 18 digits are taken, which fit int64_t. "007" is refused because frame 7 is written
    // as frame-7.png.
    return !s.empty() && s.size() < 19 && (s == "0" || s[0] != '0')
        && s.find_first_not_of("0123456789") == std::string::npos && ParseInt(s.c_str(), n);
}

// Which PNG option writes a file of this name into --out, if any.
static const char* PngOptionWriting(const CaptureOptions& o, const std::string& name)
{
    // Start of the extension, or 0 for names under four characters. For "show-1500.png" it is 9,
    // and the four characters from index 5 give 1500.
    size_t end = name.size() - std::min(name.size(), size_t(4));
    if (name.compare(end, std::string::npos, ".png") != 0)
        return nullptr;
    int64_t n;
    if (!name.compare(0, 5, "show-") && PlainNumber(name.substr(5, end - 5), n)
        && std::find(o.PngAt.begin(), o.PngAt.end(), n) != o.PngAt.end())
        return "--png-at";
    if (!name.compare(0, 6, "frame-") && PlainNumber(name.substr(6, end - 6), n))
        for (auto& r : o.PngFrames)
            if (n >= r.first && n <= r.second)
                return "--png-frames";
    return nullptr;
}

bool OutputsApart(const CaptureOptions& o)
{
    std::vector<std::pair<std::string, FolderEntry>> named; // "--option FILE" and its entry
    for (auto [opt, file] :
        { std::pair { "--frames-csv", &o.FramesCsv }, { "--audio", &o.AudioFile }, { "--video", &o.VideoFile } })
        if (!file->empty())
            named.push_back({ std::string(opt) + " " + *file, EntryOf(*file) });
    // The added "/x" makes --out itself the parent that EntryOf resolves; without it the last
    // folder would be split off as a name.
    FolderEntry pngFolder = EntryOf(o.OutDir + "/x");
    for (size_t i = 0; i < named.size(); i++) {
        const FolderEntry& a = named[i].second;
        std::string other;
        // Starting at i + 1 tests each pair once, and the search stops at the first match.
        for (size_t j = i + 1; j < named.size() && other.empty(); j++)
            if (SameEntry(a, named[j].second))
                other = named[j].first;
        // Both sides get the name "x", so SameEntry compares just the folders. Only inside --out
        // can a PNG name clash.
        const char* png = SameEntry({ a.Folder, "x" }, pngFolder) ? PngOptionWriting(o, a.Name) : nullptr;
        if (other.empty() && png)
            other = std::string(png) + " (in --out " + o.OutDir + ")";
        if (!other.empty()) {
            std::fprintf(
                stderr, "quillmoor-capture: %s and %s name the same file\n", named[i].first.c_str(), other.c_str());
            return false;
        }
    }
    return true;
}
