/*
 * Converts clips to and from an in-memory image of a RIFF/WAVE file. Writing appends a fixed
 * 44-byte header and then the samples to one buffer, which goes to disk in a single call. Reading
 * loads the whole file, walks its chunks from byte 12 and returns at the first data chunk, so a
 * format chunk must come before it. Numbers are assembled byte by byte, lowest first, so the
 * host's byte order doesn't matter.
 */
#include "platform/audio/WavFile.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/files/WholeFile.h"
#include "platform/log/Log.h"

namespace Platform {
namespace {

void Put16(std::vector<char>& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::vector<char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Does no bounds check: callers must first know that the bytes lie inside the buffer. Bytes 44 AC
// 00 00 (hex) give 0xAC44, or 44100.
std::uint32_t Get(const std::vector<unsigned char>& in, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    return v;
}

std::optional<SoundClip> Fail(const std::string& path, const char* why) {
    Log::Error("Audio: cannot read WAV file \"" + path + "\": " + why);
    return std::nullopt;
}

}  // namespace

bool WriteWav(const std::string& path, const SoundClip& clip) {
    const std::vector<std::int16_t> pcm = clip.ToPcm16();
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The size counts what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // header, then the samples.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<std::uint32_t>(clip.SampleRate));
    Put32(out, static_cast<std::uint32_t>(clip.SampleRate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (std::int16_t s : pcm) Put16(out, static_cast<std::uint16_t>(s));

    if (!WriteWholeFile(path, std::string_view(out.data(), out.size()))) {
        Log::Error("Audio: cannot write WAV file \"" + path + "\"");
        return false;
    }
    return true;
}

std::optional<SoundClip> ReadWav(const std::string& path) {
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return Fail(path, "it cannot be opened");
    // Unsigned bytes keep values above 127 from sign-extending when Get widens them.
    const std::vector<unsigned char> in(bytes->begin(), bytes->end());
    if (in.size() < 12 || std::memcmp(in.data(), "RIFF", 4) != 0 ||
        std::memcmp(in.data() + 8, "WAVE", 4) != 0)
        return Fail(path, "not a RIFF/WAVE file");

    int channels = 0, rate = 0, bits = 0;
    std::size_t at = 12;
    while (at + 8 <= in.size()) {
        const std::uint32_t size = Get(in, at + 4, 4);
        const std::size_t body = at + 8;
        // The loop condition guarantees body <= in.size(), so this subtraction cannot wrap.
        if (size > in.size() - body) return Fail(path, "a chunk runs past the end of the file");
        if (std::memcmp(in.data() + at, "fmt ", 4) == 0) {
            if (size < 16) return Fail(path, "the format chunk is too short");
            if (Get(in, body, 2) != 1) return Fail(path, "only uncompressed PCM is supported");
            channels = static_cast<int>(Get(in, body + 2, 2));
            rate = static_cast<int>(Get(in, body + 4, 4));
            bits = static_cast<int>(Get(in, body + 14, 2));
            if (channels < 1 || rate <= 0 || bits != 16) return Fail(path, "only 16-bit PCM is supported");
        } else if (std::memcmp(in.data() + at, "data", 4) == 0) {
            // An accepted format chunk has at least one channel, so zero means none was seen.
            if (channels == 0) return Fail(path, "the data chunk comes before the format chunk");
            // Rounds down, dropping a partial last frame: 10 bytes of stereo give 2 frames.
            const std::size_t frames = size / (2u * static_cast<std::size_t>(channels));
            std::vector<std::int16_t> pcm(frames);
            for (std::size_t f = 0; f < frames; ++f) {
                int sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += static_cast<std::int16_t>(Get(in, body + (f * channels + c) * 2, 2));
                // The average truncates toward zero: 100 and -3 give 48.
                pcm[f] = static_cast<std::int16_t>(sum / channels);
            }
            std::string name = path.substr(path.find_last_of("/\\") + 1);
            // Without a dot, find_last_of returns npos and the whole name is kept.
            name = name.substr(0, name.find_last_of('.'));
            return SoundClip::FromPcm16(std::move(name), rate, pcm);
        }
        // Chunks start at even offsets, so a 5-byte body advances 6.
        at = body + size + (size & 1u);
    }
    return Fail(path, "it has no data chunk");
}

}  // namespace Platform
