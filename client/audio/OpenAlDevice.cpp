/*
 * Plays sounds through OpenAL, with one source per voice and one buffer per loaded file. OpenAL
 * has no buses here, so they are kept as a table of levels, and each source's gain is worked out
 * from its voice and the chain of buses above it. Every change to a bus therefore pushes new gains
 * to all voices. Voice ids are indexes into the voice list, which only grows, so an id stays valid
 * for the life of the device.
 */
#include "client/audio/OpenAlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <cstdlib>

#include "client/audio/OggDecoder.h"

namespace vh::client {

namespace {

/// A stream decoded into one OpenAL buffer, owned by the device.
class BufferStream final : public AudioStream {
 public:
  // Dropping the last reference to a stream does not free its buffer; the device deletes all
  // buffers in its destructor.
  BufferStream(std::string path, ALuint buffer) : AudioStream(std::move(path)), buffer(buffer) {}
  ALuint buffer;
};

// Amplitude scale: 0 dB gives 1, -20 dB gives 0.1 and -40 dB gives 0.01.
double db_to_gain(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace

std::unique_ptr<OpenAlDevice> OpenAlDevice::open(bool null_output) {
  // This must come before the device is opened, as OpenAL Soft chooses its driver from the
  // variable. It changes the environment of the whole process.
  if (null_output) ::setenv("ALSOFT_DRIVERS", "null", 1);
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(device, context));
}

OpenAlDevice::OpenAlDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
  buses_[MASTER_BUS] = Bus{};
}

OpenAlDevice::~OpenAlDevice() {
  // The order matters: a buffer still attached to a source cannot be deleted, and the source and
  // buffer calls need the context current. So sources go first, then buffers, then the context,
  // then the device.
  for (Voice& v : voices_) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    alDeleteSources(1, &v.source);
  }
  if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

bool OpenAlDevice::has_bus(const std::string& name) const { return buses_.count(name) != 0; }

void OpenAlDevice::add_bus(const std::string& name, const std::string& send) {
  if (has_bus(name)) return;
  buses_[name] = Bus{send, 0.0, false};
  // Other buses or voices may already name this bus. Their chain ended here until now and goes on
  // through `send` from this point.
  update_all_gains();
}

void OpenAlDevice::set_bus_volume_db(const std::string& name, double db) {
  auto it = buses_.find(name);
  if (it == buses_.end()) return;
  it->second.db = db;
  update_all_gains();
}

void OpenAlDevice::set_bus_mute(const std::string& name, bool mute) {
  auto it = buses_.find(name);
  if (it == buses_.end()) return;
  it->second.mute = mute;
  update_all_gains();
}

double OpenAlDevice::bus_gain(const std::string& name) const {
  double gain = 1.0;
  std::string at = name;
  // Follow the sends up to the master bus; a send to a missing bus ends the
  // chain, and the walk is bounded so a loop of sends cannot hang it.
  for (size_t hops = 0; hops <= buses_.size(); ++hops) {
    auto it = buses_.find(at);
    if (it == buses_.end()) break;
    if (it->second.mute) return 0.0;
    // Multiplying gains adds the decibels: a bus at -20 dB sending into a master at -20 dB gives
    // 0.1 * 0.1 = 0.01. A mute anywhere on the way silences the whole chain.
    gain *= db_to_gain(it->second.db);
    if (it->first == MASTER_BUS) break;
    at = it->second.send;
  }
  return gain;
}

double OpenAlDevice::effective_gain(int voice) const {
  const Voice* v = voice_at(voice);
  return v ? db_to_gain(v->db) * bus_gain(v->bus) : 0.0;
}

void OpenAlDevice::update_gain(const Voice& v) {
  alSourcef(v.source, AL_GAIN, static_cast<ALfloat>(db_to_gain(v.db) * bus_gain(v.bus)));
}

void OpenAlDevice::update_all_gains() {
  for (const Voice& v : voices_) update_gain(v);
}

std::shared_ptr<AudioStream> OpenAlDevice::load(const std::string& path) {
  std::optional<PcmSound> pcm = OggDecoder::decode_file(path);
  if (!pcm) return nullptr;
  // Clears any older error, so that the checks below report only the calls made here.
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  alBufferData(buffer, pcm->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm->samples.data(),
               static_cast<ALsizei>(pcm->samples.size() * sizeof(int16_t)), pcm->rate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return nullptr;
  }
  // Each call decodes the file again and adds another buffer, held until the device is destroyed,
  // so callers should keep the stream, as the cache in GameAudio does.
  buffers_.push_back(buffer);
  return std::make_shared<BufferStream>(path, buffer);
}

OpenAlDevice::Voice* OpenAlDevice::voice_at(int voice) {
  return voice >= 0 && static_cast<size_t>(voice) < voices_.size() ? &voices_[voice] : nullptr;
}
const OpenAlDevice::Voice* OpenAlDevice::voice_at(int voice) const {
  return voice >= 0 && static_cast<size_t>(voice) < voices_.size() ? &voices_[voice] : nullptr;
}

int OpenAlDevice::create_voice(const std::string& bus) {
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return -1;
  // Effects and music are heard as they are, not placed in space.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  voices_.push_back(Voice{source, bus, 0.0, nullptr});
  update_gain(voices_.back());
  return static_cast<int>(voices_.size() - 1);
}

void OpenAlDevice::set_stream(int voice, std::shared_ptr<AudioStream> stream) {
  Voice* v = voice_at(voice);
  if (!v) return;
  // OpenAL refuses to change the buffer of a playing source, so it is stopped first.
  alSourceStop(v->source);
  // A stream that is not a BufferStream is treated like null: the voice is left empty and `play`
  // does nothing.
  auto* buffered = dynamic_cast<BufferStream*>(stream.get());
  alSourcei(v->source, AL_BUFFER, buffered ? static_cast<ALint>(buffered->buffer) : 0);
  v->stream = buffered ? std::move(stream) : nullptr;
}

void OpenAlDevice::set_volume_db(int voice, double db) {
  if (Voice* v = voice_at(voice)) {
    // The level is kept on the voice because later bus changes recompute the gain from it.
    v->db = db;
    update_gain(*v);
  }
}

void OpenAlDevice::set_pitch(int voice, double pitch) {
  if (Voice* v = voice_at(voice)) alSourcef(v->source, AL_PITCH, static_cast<ALfloat>(pitch));
}

void OpenAlDevice::play(int voice) {
  Voice* v = voice_at(voice);
  if (!v || !v->stream) return;
  // Looping is copied at the start, so changing `loop` during playback has no effect until the
  // next `play`.
  alSourcei(v->source, AL_LOOPING, v->stream->loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(v->source);
}

void OpenAlDevice::stop(int voice) {
  if (Voice* v = voice_at(voice)) alSourceStop(v->source);
}

bool OpenAlDevice::is_playing(int voice) const {
  const Voice* v = voice_at(voice);
  if (!v) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(v->source, AL_SOURCE_STATE, &state);
  // A source that was never started reports its initial state, which counts as not playing, just
  // like a finished one.
  return state == AL_PLAYING;
}

}  // namespace vh::client
