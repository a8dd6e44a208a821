// Sound files into the mixer's format: the WAV forms read, Ogg Vorbis through stb_vorbis, and a
// table of broken and foreign files, each refused with its reason and the file named.

#include "AudioTestSupport.h"
#include "Engine/Audio/SoundDecoder.h"
#include "WavBytes.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

using namespace AudioTest::WavBytes;

// Integer samples are divided by 32768, so 16384 gives 0.5, -32768 gives exactly -1 and 32767
// stays just under 1. Float samples are taken over unscaled.
TEST(SoundDecoder, Reads16BitPcmAndFloatWavs)
{
    TResult<FSoundBuffer> Pcm =
        Audio::DecodeSound(Riff(FmtChunk({}) + DataChunk(Pcm16({0, 16384, -32768, 32767}))), "pcm.wav");
    ASSERT_TRUE(Pcm) << Pcm.GetError();
    EXPECT_EQ(Pcm.GetValue().Channels, 1u);
    EXPECT_EQ(Pcm.GetValue().Samples, (std::vector<float>{0.f, 0.5f, -1.f, 32767.f / 32768.f}));

    // Four floats over two channels make two frames, stored interleaved, so Samples[2] is the
    // first channel of the second frame.
    FWavFormat Float;
    Float.Tag = 3;
    Float.Channels = 2;
    Float.Bits = 32;
    TResult<FSoundBuffer> Stereo = Audio::DecodeSound(
        Riff(FmtChunk(Float) + DataChunk(Floats({0.25f, -0.75f, 1.5f, 0.f}))), "float.wav");
    ASSERT_TRUE(Stereo) << Stereo.GetError();
    EXPECT_EQ(Stereo.GetValue().Channels, 2u);
    EXPECT_EQ(Stereo.GetValue().GetFrames(), 2u);
    EXPECT_EQ(Stereo.GetValue().Samples[2], 1.5f) << "float samples above full scale are kept";
}

TEST(SoundDecoder, ReadsExtensibleFormatsSkipsOtherChunksAndResamples)
{
    // WAVE_FORMAT_EXTENSIBLE: a 40-byte 'fmt ' chunk whose sub-format GUID starts with 1 (PCM).
    FString Fmt = FmtChunk({});
    // The explicit lengths matter: the new size (0x28 = 40) holds zero bytes, and without a count
    // the literal would end at the first of them. Offset 4 is the chunk's size field and offset 8
    // its format tag, here 0xFFFE in little-endian order.
    Fmt.replace(4, 4, "\x28\0\0\0", 4);
    Fmt.replace(8, 2, "\xFE\xFF", 2);
    // 22 counts the bytes that follow this field: 2 + 4 + 2 + 14. With the 16 bytes of the plain
    // format and these 2 that makes the 40 written above. The GUID's tail is left zero, so the
    // test needs a decoder that goes by the leading 1 alone.
    PutU16(Fmt, 22);
    PutU16(Fmt, 16);
    PutU32(Fmt, 4);
    PutU16(Fmt, 1);
    Fmt.append(14, '\0');
    // A LIST chunk of odd size before the data, padded to even as RIFF pads chunks.
    FString List = "LIST";
    // The size says 3 although 4 bytes follow, because RIFF does not count the pad byte. A reader
    // that skipped only 3 would look for the data chunk one byte too early.
    PutU32(List, 3);
    List += "abc";
    List += '\0';
    TResult<FSoundBuffer> Read =
        Audio::DecodeSound(Riff(Fmt + List + DataChunk(Pcm16({100, 200}))), "ext.wav");
    ASSERT_TRUE(Read) << Read.GetError();
    EXPECT_EQ(Read.GetValue().GetFrames(), 2u);

    FWavFormat Half;
    // Output frame n is read at n x 24000 / 48000, so the six frames fall at 0, 0.5, 1, 1.5, 2 and
    // 2.5. The one at 0.5 lies between 0 and 0.5 and gives 0.25; the last lies past the final
    // frame, which is 0, and stays 0.
    Half.Rate = 24000;
    TResult<FSoundBuffer> Upsampled =
        Audio::DecodeSound(Riff(FmtChunk(Half) + DataChunk(Pcm16({0, 16384, 0}))), "24k.wav");
    ASSERT_TRUE(Upsampled) << Upsampled.GetError();
    // 3 frames at 24 kHz are 6 at 48 kHz, every other one between two of the file's.
    EXPECT_EQ(Upsampled.GetValue().Samples, (std::vector<float>{0.f, 0.25f, 0.5f, 0.25f, 0.f, 0.f}));
}

TEST(SoundDecoder, ReadsOggVorbis)
{
    TResult<FSoundBuffer> Tone = Audio::DecodeSound(ReadFixture("Tone.ogg"), "Tone.ogg");
    ASSERT_TRUE(Tone) << Tone.GetError();
    EXPECT_EQ(Tone.GetValue().Channels, 1u);
    // 0.5 s at 44.1 kHz, resampled to 48 kHz.
    EXPECT_NEAR(Tone.GetValue().GetSeconds(), 0.5, 0.01);
    // The tone is mono, so sample and frame indices agree. This skips the first 0.1 s and takes
    // 0.25 s, which holds 110 whole periods of 440 Hz and keeps the edges of the sound out of the
    // measurement.
    const std::vector<float> Middle(Tone.GetValue().Samples.begin() + 4800,
                                    Tone.GetValue().Samples.begin() + 4800 + 12000);
    // The tolerance is wide because Vorbis is lossy: the samples are near the original sine, not
    // equal to it.
    EXPECT_NEAR(AudioTest::Amplitude(Middle, 440.0), 0.5, 0.02) << "a 440 Hz sine at half scale";

    TResult<FSoundBuffer> Stereo = Audio::DecodeSound(ReadFixture("Stereo.ogg"), "Stereo.ogg");
    ASSERT_TRUE(Stereo) << Stereo.GetError();
    EXPECT_EQ(Stereo.GetValue().Channels, 2u);
    // The length counts frames, not samples; counting both channels would give 0.5 s here.
    EXPECT_NEAR(Stereo.GetValue().GetSeconds(), 0.25, 0.01);
}

TEST(SoundDecoder, BrokenAndForeignFilesAreRefusedWithTheirReason)
{
    // Each format below departs from the default mono 16-bit PCM just far enough to reach one
    // refusal.
    FWavFormat Adpcm;
    Adpcm.Tag = 2;
    Adpcm.Bits = 4;
    FWavFormat Pcm24;
    Pcm24.Bits = 24;
    FWavFormat Surround;
    Surround.Channels = 6;
    FWavFormat Slow;
    Slow.Rate = 1000;
    FWavFormat Misaligned;
    // One frame of 16-bit mono takes 2 bytes, so 3 contradicts the other fields.
    Misaligned.BlockAlign = 3;
    FWavFormat Float;
    Float.Tag = 3;
    Float.Bits = 32;
    // The layout that the cuts below rely on: 12 bytes of RIFF header, 24 of 'fmt ' chunk, 8 of
    // data header and 8 of samples, 52 in all. Byte 16 is thus inside the 'fmt ' header, byte 30
    // inside its body, and 3 bytes off the end leave 5 of the 8 data bytes.
    const FString Good = Riff(FmtChunk({}) + DataChunk(Pcm16({1, 2, 3, 4})));
    FString ShortFmt = "fmt ";
    // The chunk really holds the 8 bytes it declares, so it is refused as too short and not as
    // truncated.
    PutU32(ShortFmt, 8);
    ShortFmt.append(8, '\0');
    const FString Ogg = ReadFixture("Tone.ogg");

    struct FCase
    {
        const char* What;
        // Literals with zero bytes inside carry the s suffix; without it the string would end at
        // the first zero and test a shorter file.
        FString Bytes;
        EErrorKind Kind;
        // Only the start of the message, so a row can leave out details that follow, such as the
        // byte offset of the Ogg error.
        const char* Message;
    };
    // Rows differ in what is wrong first, which also fixes the order of the decoder's checks. The
    // lying size, 0xFFFFFFF0, catches 32-bit arithmetic: added to the data's offset of 44 it would
    // wrap to 28 and seem to fit the file. Sample numbers in messages count from 0, so the NaN in
    // second place is sample 1.
    const FCase Cases[] = {
        {"empty", "", EErrorKind::Invalid, "x.snd: not a sound file this game reads"},
        {"text", "hello, world", EErrorKind::Invalid, "x.snd: not a sound file this game reads"},
        {"a PNG", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, EErrorKind::Invalid, "x.snd: not a sound file"},
        {"RIFF cut short", "RIFF\x10\0"s, EErrorKind::Invalid,
         "x.snd: truncated: the file ends inside its RIFF header"},
        {"RIFF but not WAVE", "RIFF\x04\0\0\0AVI LIST"s, EErrorKind::Invalid, "x.snd: not a WAV file"},
        {"big-endian", "RIFX\x04\0\0\0WAVE"s, EErrorKind::Invalid, "x.snd: a big-endian or RF64 WAV file"},
        {"a chunk header cut", Good.substr(0, 16), EErrorKind::Invalid,
         "x.snd: truncated: the file ends inside a chunk header"},
        {"fmt cut", Good.substr(0, 30), EErrorKind::Invalid,
         "x.snd: truncated: the file ends inside its 'fmt ' chunk"},
        {"fmt too short", Riff(ShortFmt + DataChunk(Pcm16({1}))), EErrorKind::Invalid,
         "x.snd: its 'fmt ' chunk is too short (8 bytes"},
        {"no data chunk", Riff(FmtChunk({})), EErrorKind::Invalid, "x.snd: truncated: no data chunk"},
        {"data cut", Good.substr(0, Good.size() - 3), EErrorKind::Invalid,
         "x.snd: truncated: its data chunk says 8 bytes, but the file ends after 5"},
        {"a size that lies", Riff(FmtChunk({}) + DataChunk(Pcm16({1}), 0xFFFFFFF0u)), EErrorKind::Invalid,
         "x.snd: truncated: its data chunk says 4294967280 bytes"},
        {"data before fmt", Riff(DataChunk(Pcm16({1})) + FmtChunk({})), EErrorKind::Invalid,
         "x.snd: no 'fmt ' chunk before the data"},
        {"empty data", Riff(FmtChunk({}) + DataChunk("")), EErrorKind::Invalid,
         "x.snd: its data chunk holds no sound"},
        {"ADPCM", Riff(FmtChunk(Adpcm) + DataChunk("ab")), EErrorKind::Invalid,
         "x.snd: a WAV of format 2 with 4-bit samples"},
        {"24-bit", Riff(FmtChunk(Pcm24) + DataChunk("abc")), EErrorKind::Invalid,
         "x.snd: a WAV of format 1 with 24-bit samples"},
        {"six channels", Riff(FmtChunk(Surround) + DataChunk(Pcm16({1, 2, 3, 4, 5, 6}))), EErrorKind::Invalid,
         "x.snd: 6 channels; mono and stereo are read"},
        {"1 kHz", Riff(FmtChunk(Slow) + DataChunk(Pcm16({1}))), EErrorKind::Invalid,
         "x.snd: a sample rate of 1000 Hz"},
        {"block align", Riff(FmtChunk(Misaligned) + DataChunk(Pcm16({1, 2, 3}))), EErrorKind::Invalid,
         "x.snd: its block align (3)"},
        {"a NaN sample", Riff(FmtChunk(Float) + DataChunk(Floats({0.f, std::nanf("")}))), EErrorKind::Invalid,
         "x.snd: sample 1 is not a finite number"},
        {"a sample too loud to be sound", Riff(FmtChunk(Float) + DataChunk(Floats({3e38f, -3e38f}))),
         EErrorKind::Invalid, "x.snd: sample 0 is 3e+38: float samples may reach +-10000 (full scale is 1)"},
        {"an Ogg page of garbage", "OggS" + FString(200, 'x'), EErrorKind::Invalid, "x.snd: "},
        {"an Ogg file cut in its headers", Ogg.substr(0, 100), EErrorKind::Invalid,
         "x.snd: truncated: its last Ogg page is cut short"},
        {"an Ogg file cut in its sound", Ogg.substr(0, Ogg.size() * 9 / 10), EErrorKind::Invalid,
         "x.snd: truncated: its last Ogg page is cut short"},
        {"an Ogg file with more after it", Ogg + FString(40, 'z'), EErrorKind::Invalid,
         "x.snd: not an Ogg stream at byte"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const TResult<FSoundBuffer> Read = Audio::DecodeSound(Case.Bytes, "x.snd");
        // Stops before GetError is asked of a result that holds a sound. It ends the whole test,
        // so rows after a wrongly accepted file do not run.
        ASSERT_FALSE(Read);
        EXPECT_EQ(Read.GetError().Kind, Case.Kind);
        EXPECT_TRUE(Read.GetError().Message.starts_with(Case.Message)) << Read.GetError().Message;
    }
}

TEST(SoundDecoder, AnAbsurdLengthIsALimitAndEveryCutOfAFileIsSafe)
{
    // 301 s of 8 kHz mono: over the 300 s a sound may last.
    FWavFormat Slow;
    Slow.Rate = 8000;
    // 301 x 8000 frames of 2 bytes, 4,816,000 zero bytes: a well-formed file, so only its length
    // can be the reason for refusal.
    const FString Long = Riff(FmtChunk(Slow) + DataChunk(FString(301u * 8000u * 2u, '\0')));
    const TResult<FSoundBuffer> Read = Audio::DecodeSound(Long, "long.wav");
    ASSERT_FALSE(Read);
    // A kind of its own: the file is not broken, as the Invalid ones are, but over a limit.
    EXPECT_EQ(Read.GetError().Kind, EErrorKind::Limit);
    EXPECT_EQ(Read.GetError().Message, "long.wav: 301 s long; a sound may last at most 300 s");

    // Every prefix of a good WAV and of an Ogg file: a sound or a message, never a crash.
    const FString Ogg = ReadFixture("Tone.ogg");
    // Pointers rather than copies, so that the loop below can tell by address which file it has.
    for (const FString* File : {&Long, &Ogg})
    {
        // The first 2,000 bytes take in the WAV's 44 bytes of headers and some samples; cutting
        // the whole file at each byte would mean millions of decodes.
        const FString Head = File->substr(0, std::min<size_t>(File->size(), 2000));
        // The WAV is cut at each byte of its head, the Ogg file at every seventh. Size 0, the
        // empty file, is included.
        for (size_t Size = 0; Size < Head.size(); Size += File == &Ogg ? 7 : 1)
        {
            const TResult<FSoundBuffer> Cut = Audio::DecodeSound(Head.substr(0, Size), "cut");
            // A cut may still decode, so either outcome passes; what must not happen is a failure
            // without a message.
            ASSERT_TRUE(Cut || !Cut.GetError().Message.empty()) << Size;
        }
    }
    EXPECT_EQ(Audio::LoadSoundFile("/nonexistent/x.wav").GetError().Kind, EErrorKind::NotFound);
    EXPECT_EQ(Audio::LoadSoundFile(UMBRIX_AUDIO_TEST_FILES).GetError().Message,
              FString(UMBRIX_AUDIO_TEST_FILES) + ": is a folder, not a sound file");
}
