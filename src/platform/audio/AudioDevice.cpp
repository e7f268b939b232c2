/*
 * Plays short mono clips through OpenAL. Opening a real or loopback device ends in Finish, which
 * creates the context and the source pool and gives registered clips their buffers; Close undoes
 * that but keeps the clips. A clip id is an index into _clips, and since entries are not removed,
 * ids outlive a close and reopen. Play borrows a source from the pool, while mute, sound off, hold
 * and master volume all fold into one listener gain. Methods that touch sources, buffers or the
 * listener make this device's context current first.
 */
#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/time/Moments.h"

// The loopback extension's names, for headers that predate it; the functions are always looked up at
// run time so a library without the extension simply reports loopback as unavailable.
#ifndef ALC_APIENTRY
#define ALC_APIENTRY
#endif
#ifndef ALC_FORMAT_CHANNELS_SOFT
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_FLOAT_SOFT 0x1406
#define ALC_STEREO_SOFT 0x1501
#endif

namespace Platform {
namespace {

using LoopbackOpenFn = ALCdevice*(ALC_APIENTRY*)(const ALCchar*);
using RenderSamplesFn = void(ALC_APIENTRY*)(ALCdevice*, ALCvoid*, ALCsizei);

ALCdevice* AsDevice(void* device) { return static_cast<ALCdevice*>(device); }
ALCcontext* AsContext(void* context) { return static_cast<ALCcontext*>(context); }

// Looked up afresh on each call and null when the library lacks the function. OpenLoopback checks
// it before opening a device, which is why Render can call the result directly.
RenderSamplesFn RenderFunction() {
    return reinterpret_cast<RenderSamplesFn>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
}

}  // namespace

AudioDevice::AudioDevice() = default;

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(const char* deviceName) {
    // Closing first releases the previous device and clears _loopback, which Finish reads to
    // decide where the sample rate comes from.
    Close();
    ALCdevice* device = alcOpenDevice(deviceName);
    if (!device) {
        Log::Info(std::string("Audio: no output device") +
                  (deviceName ? std::string(" \"") + deviceName + "\"" : "") +
                  " could be opened; sound is off");
        return false;
    }
    return Finish(device, nullptr, "output device");
}

bool AudioDevice::OpenLoopback(int sampleRate) {
    Close();
    LoopbackOpenFn open = nullptr;
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        open = reinterpret_cast<LoopbackOpenFn>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    // Short-circuiting matters here: open is called only once it and the render function were both
    // found and the rate is positive. Any missing piece ends in the same null device and the same
    // silent result.
    ALCdevice* device = open && RenderFunction() && sampleRate > 0 ? open(nullptr) : nullptr;
    if (!device) {
        Log::Info("Audio: loopback rendering is unavailable; sound is off");
        return false;
    }
    // Key and value pairs closed by a single 0. Stereo and float must agree with LOOPBACK_CHANNELS
    // and with the float vector Render fills, or the mixer would write a different amount than was
    // allocated.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 0};
    // Set before Finish, which would otherwise query the device for its rate. If Finish fails it
    // puts both fields back.
    _loopback = true;
    _sampleRate = sampleRate;
    return Finish(device, attributes, "loopback device");
}

// Takes over the opened device: on failure it is closed here, on success it is stored and Close
// releases it later. Callers therefore never close it themselves.
bool AudioDevice::Finish(void* device, const int* attributes, std::string_view what) {
    ALCcontext* context = alcCreateContext(AsDevice(device), attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        // The context may exist and still fail to become current; it has to be destroyed before
        // its device can be closed.
        if (context) alcDestroyContext(context);
        alcCloseDevice(AsDevice(device));
        _loopback = false;
        _sampleRate = 0;
        Log::Info(std::string("Audio: the ") + std::string(what) + " has no usable context; sound is off");
        return false;
    }
    // Stored before the clips and the gain are handled below, because UploadBuffer and
    // ApplyListenerGain return early while _device is null.
    _device = device;
    _context = context;
    // A loopback device mixes at the rate the caller requested, but a real output chooses its own,
    // so it has to be asked.
    if (!_loopback) {
        ALCint rate = 0;
        alcGetIntegerv(AsDevice(device), ALC_FREQUENCY, 1, &rate);
        _sampleRate = rate;
    }

    _voices.resize(SOURCE_POOL_SIZE);
    for (Voice& voice : _voices) {
        ALuint source = 0;
        alGenSources(1, &source);
        // Game sounds are not placed in the world: no distance attenuation, no panning.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        voice = {source, 0};
    }
    // Clips registered while closed, or kept through a Close, have Buffer 0 at this point and get
    // a new buffer here.
    for (Clip& clip : _clips) UploadBuffer(clip);
    ApplyListenerGain();
    return true;
}

// With no device open this only resets fields, so the destructor and both open methods can call it
// unconditionally. Sources go before buffers because OpenAL refuses to delete a buffer that is
// still attached to a source.
void AudioDevice::Close() {
    if (_device) {
        Activate();
        for (Voice& voice : _voices) {
            alSourceStop(voice.Source);
            alSourcei(voice.Source, AL_BUFFER, 0);
            alDeleteSources(1, &voice.Source);
        }
        for (Clip& clip : _clips) {
            if (clip.Buffer) alDeleteBuffers(1, &clip.Buffer);
            // Buffer names die with the device. Zero makes the next UploadBuffer generate a new
            // one and makes Play treat the clip as not uploaded.
            clip.Buffer = 0;
        }
        // A current context must be released before it is destroyed; the comparison leaves a
        // context belonging to another device alone.
        if (alcGetCurrentContext() == AsContext(_context)) alcMakeContextCurrent(nullptr);
        alcDestroyContext(AsContext(_context));
        alcCloseDevice(AsDevice(_device));
    }
    _voices.clear();
    _device = nullptr;
    _context = nullptr;
    _loopback = false;
    _sampleRate = 0;
}

void AudioDevice::Activate() const {
    // The current context is process-wide; make sure calls land on this device's context.
    if (_context && alcGetCurrentContext() != AsContext(_context)) alcMakeContextCurrent(AsContext(_context));
}

void AudioDevice::UploadBuffer(Clip& clip) {
    if (!_device || clip.Sound.IsEmpty() || clip.Sound.SampleRate <= 0) return;
    Activate();
    // An existing buffer name is reused, so replacing a clip's sound refills the same buffer.
    // alBufferData copies the samples, so the temporary PCM vector may go away on return.
    if (!clip.Buffer) alGenBuffers(1, &clip.Buffer);
    const std::vector<std::int16_t> pcm = clip.Sound.ToPcm16();
    alBufferData(clip.Buffer, AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip.Sound.SampleRate);
}

SoundClipId AudioDevice::Upload(const SoundClip& clip) {
    // Unnamed clips are never matched to each other: each upload of one gets a new id. With three
    // clips registered, the next new one gets id 3.
    SoundClipId id = clip.Name.empty() ? NO_SOUND_CLIP : FindClip(clip.Name);
    if (id == NO_SOUND_CLIP) {
        id = static_cast<SoundClipId>(_clips.size());
        _clips.push_back({clip.Name, 0, {}});
    } else if (_device && _clips[id].Buffer) {
        // A buffer cannot be refilled while a source holds it.
        Activate();
        // Stopped voices are checked as well as playing ones, since a source keeps its buffer
        // attached after it finishes.
        for (Voice& voice : _voices) {
            ALint buffer = 0;
            alGetSourcei(voice.Source, AL_BUFFER, &buffer);
            if (static_cast<ALuint>(buffer) != _clips[id].Buffer) continue;
            alSourceStop(voice.Source);
            alSourcei(voice.Source, AL_BUFFER, 0);
        }
    }
    _clips[id].Sound = clip;
    UploadBuffer(_clips[id]);
    return id;
}

SoundClipId AudioDevice::FindClip(std::string_view name) const {
    for (std::size_t i = 0; i < _clips.size(); ++i)
        if (_clips[i].Name == name) return static_cast<SoundClipId>(i);
    return NO_SOUND_CLIP;
}

// Returns the first source that is not playing, otherwise the one with the smallest start stamp:
// with all busy and stamps 5, 3 and 9, the voice stamped 3 is taken. Null comes back only for an
// empty pool. The caller must have activated the context.
AudioDevice::Voice* AudioDevice::PickVoice() {
    Voice* oldest = nullptr;
    for (Voice& voice : _voices) {
        ALint state = AL_INITIAL;
        alGetSourcei(voice.Source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) return &voice;
        if (!oldest || voice.StartedAt < oldest->StartedAt) oldest = &voice;
    }
    return oldest;
}

bool AudioDevice::Play(SoundClipId clip, float pitch, float volume) {
    // The id is checked before the device, so a wrong id is logged even when running silent, while
    // a missing device or buffer returns false without a message.
    if (clip < 0 || clip >= ClipCount()) {
        Log::Error("Audio: no sound clip with id " + std::to_string(clip));
        return false;
    }
    if (!_device || !_clips[clip].Buffer) return false;
    // std::clamp would pass NaN through, hence the separate finite test: a bad pitch plays at
    // normal speed and a bad volume plays at zero gain. A pitch of 20 becomes 8.
    pitch = std::isfinite(pitch) ? std::clamp(pitch, MIN_PITCH, MAX_PITCH) : 1.0f;
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;

    Activate();
    alGetError();  // start clean so the result below speaks only for this call
    Voice* voice = PickVoice();
    if (!voice) return false;
    // A stolen voice is still playing, and OpenAL rejects a buffer change on a playing source.
    alSourceStop(voice->Source);
    alSourcei(voice->Source, AL_BUFFER, static_cast<ALint>(_clips[clip].Buffer));
    alSourcef(voice->Source, AL_PITCH, pitch);
    alSourcef(voice->Source, AL_GAIN, volume);
    alSourcePlay(voice->Source);
    // Stamps grow by one per play, which lets PickVoice order voices by age without a clock. The
    // counter is not reset by Close.
    voice->StartedAt = ++_playSequence;
    return alGetError() == AL_NO_ERROR;
}

bool AudioDevice::Play(std::string_view clipName, float pitch, float volume) {
    const SoundClipId id = FindClip(clipName);
    if (id == NO_SOUND_CLIP) {
        Log::Error("Audio: no sound clip named \"" + std::string(clipName) + "\"");
        return false;
    }
    return Play(id, pitch, volume);
}

void AudioDevice::StopAll() {
    if (!_device) return;
    Activate();
    for (Voice& voice : _voices) alSourceStop(voice.Source);
}

// Counts by source state, not by loudness, so sounds running under a mute or hold are included.
int AudioDevice::PlayingCount() const {
    if (!_device) return 0;
    Activate();
    int playing = 0;
    for (const Voice& voice : _voices) {
        ALint state = AL_INITIAL;
        alGetSourcei(voice.Source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) ++playing;
    }
    return playing;
}

void AudioDevice::SetMuted(bool muted) {
    // Audibility is sampled before the flag changes so MarkSilence can compare both sides. Setting
    // a second reason while one already silences the output goes from false to false and marks
    // nothing.
    const bool was = IsAudible();
    _muted = muted;
    ApplyListenerGain();
    MarkSilence(was);
}

void AudioDevice::SetSoundOff(bool off) {
    const bool was = IsAudible();
    _soundOff = off;
    ApplyListenerGain();
    MarkSilence(was);
}

void AudioDevice::SetHeld(bool held) {
    const bool was = IsAudible();
    _held = held;
    ApplyListenerGain();
    MarkSilence(was);
}

void AudioDevice::MarkSilence(bool wasAudible) const {
    // The gain is set by now: this is the instant the output goes quiet (or comes back).
    if (wasAudible && !IsAudible()) Moments::Mark("silent");
    if (!wasAudible && IsAudible()) Moments::Mark("audible");
}

// Volume is not part of IsAudible, so turning it down to 0 silences the output without marking a
// moment.
void AudioDevice::SetMasterVolume(float volume) {
    _masterVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    ApplyListenerGain();
}

void AudioDevice::ApplyListenerGain() {
    // Without a device the settings simply stay in their fields; Finish applies them on the next
    // open.
    if (!_device) return;
    Activate();
    // The listener gain scales every source of the context, so sounds already playing change at
    // once while their positions keep advancing.
    alListenerf(AL_GAIN, _muted || _soundOff || _held ? 0.0f : _masterVolume);
}

std::vector<float> AudioDevice::Render(int frames) {
    std::vector<float> out;
    if (!_loopback || !_device || frames <= 0) return out;
    // Sized in floats, not frames: 512 frames need 1024 values. The render call below takes the
    // frame count.
    out.assign(static_cast<std::size_t>(frames) * LOOPBACK_CHANNELS, 0.0f);
    Activate();
    RenderFunction()(AsDevice(_device), out.data(), frames);
    return out;
}

}  // namespace Platform
