// WAV, Ogg Vorbis and empty readers on files built in the test.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "OggEncode.h"
#include "SoundFixtures.h"
#include "engine/core/Error.h"
#include "engine/sound/SoundFileReader.h"
#include "engine/sound/SoundFileReaderOGG.h"
#include "engine/sound/SoundFileReaderWAV.h"

namespace {

using namespace CorvantisEngine;
using soundtest::Bytes;
using soundtest::Chunk;
using soundtest::FmtBody;
using soundtest::Riff;

// The pages of an Ogg stream, each whole: header, segment table and body.
std::vector<Bytes> SplitPages(const Bytes& ogg) {
  std::vector<Bytes> pages;
  std::size_t at = 0;
  while (at + 27 <= ogg.size()) {
    const std::size_t segments = ogg[at + 26];
    std::size_t length = 27 + segments;
    for (std::size_t i = 0; i < segments && at + 27 + i < ogg.size(); ++i)
      length += ogg[at + 27 + i];
    length = std::min(length, ogg.size() - at);
    pages.emplace_back(ogg.begin() + static_cast<std::ptrdiff_t>(at),
                       ogg.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  return pages;
}

// libogg's view of one whole page of SplitPages, for its field accessors.
ogg_page View(const Bytes& page) {
  const long header = 27 + page[26];
  return ogg_page{const_cast<unsigned char*>(page.data()), header,
                  const_cast<unsigned char*>(page.data()) + header, static_cast<long>(page.size()) - header};
}

std::int64_t PageGranule(const Bytes& page) {
  const ogg_page view = View(page);
  return ogg_page_granulepos(&view);
}

// A page of stream `serial` numbered `sequence` that continues a packet and holds only its last 20 bytes.
Bytes LostPacketTail(std::uint32_t serial, std::uint32_t sequence) {
  Bytes header{'O', 'g', 'g', 'S', 0, 1};  // version 0, continued packet
  header.insert(header.end(), 8, 0xFF);    // granule position: none given
  soundtest::Put32(header, serial);
  soundtest::Put32(header, sequence);
  soundtest::Put32(header, 0);  // checksum, set below
  header.push_back(1);          // one segment
  header.push_back(20);
  Bytes body(20, 0x5A);
  ogg_page page{header.data(), static_cast<long>(header.size()), body.data(), static_cast<long>(body.size())};
  ogg_page_checksum_set(&page);
  header.insert(header.end(), body.begin(), body.end());
  return header;
}

// `count` damaged pages after page `after`.
struct DamagedRun {
  std::size_t after;
  int count;
};

// The stream with its runs of damaged pages. A run after the page numbered s counts down by two to s:
// every page of it is out of sequence with the one before, and the next good page (s + 1) is not.
Bytes WithDamagedRuns(const std::vector<Bytes>& pages, const std::vector<DamagedRun>& runs) {
  Bytes out;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    out.insert(out.end(), pages[i].begin(), pages[i].end());
    for (const DamagedRun& run : runs) {
      if (run.after != i)
        continue;
      const ogg_page last = View(pages[i]);
      const auto serial = static_cast<std::uint32_t>(ogg_page_serialno(&last));
      const auto sequence = static_cast<std::uint32_t>(ogg_page_pageno(&last));
      for (int k = run.count - 1; k >= 0; --k) {
        const Bytes page = LostPacketTail(serial, sequence + 2 * static_cast<std::uint32_t>(k));
        out.insert(out.end(), page.begin(), page.end());
      }
    }
  }
  return out;
}

// Equal byte strings, or where they part.
::testing::AssertionResult SameBytes(const Bytes& got, const Bytes& expected) {
  const auto [g, e] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  if (g == got.end() && e == expected.end())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << got.size() << " bytes where " << expected.size()
         << " were expected; the first difference is at byte " << (g - got.begin());
}

class SoundFileReaderTest : public soundtest::SoundEnvironment {
 protected:
  // Reads until the reader reports its end; `ended` (when given) learns whether it did.
  Bytes ReadAll(SoundFileReader& reader, std::uint32_t step = 1000, bool* ended = nullptr) {
    Bytes out;
    if (ended)
      *ended = false;
    Bytes block(step);
    for (int guard = 0; guard < 100000; ++guard) {
      std::uint32_t read = 0;
      bool end = false;
      reader.Read(block.data(), step, read, end);
      out.insert(out.end(), block.begin(), block.begin() + read);
      if (end) {
        if (ended)
          *ended = true;
        break;
      }
    }
    return out;
  }
};

TEST_F(SoundFileReaderTest, WavLayoutsThatLoad) {
  const Bytes data = soundtest::Pattern16Stereo(50);
  struct Case {
    const char* why;
    Bytes file;
    std::uint32_t channels, rate, bits, size;
  };
  const Bytes mono8 = {1, 2, 3, 4, 5};
  const Case cases[] = {
      {"plain 16-bit stereo", soundtest::Wav(2, 44100, 16, data), 2, 44100, 16, 200},
      {"8-bit mono at 11025 Hz, odd data size", soundtest::Wav(1, 11025, 8, mono8), 1, 11025, 8, 5},
      {"data before fmt", Riff({Chunk("data", data), Chunk("fmt ", FmtBody(2, 22050, 16))}), 2, 22050, 16,
       200},
      {"odd LIST chunk with its pad byte before fmt",
       Riff({Chunk("LIST", Bytes(7, 'x')), Chunk("fmt ", FmtBody(2, 22050, 16)), Chunk("data", data)}), 2,
       22050, 16, 200},
      {"14-byte fmt skipped, a good one later",
       Riff({Chunk("fmt ", Bytes(14, 0)), Chunk("fmt ", FmtBody(1, 8000, 16)), Chunk("data", data)}), 1, 8000,
       16, 200},
      {"extended fmt body of 18 bytes",
       Riff({Chunk("fmt ",
                   [] {
                     Bytes b = FmtBody(2, 22050, 16);
                     b.push_back(0);
                     b.push_back(0);
                     return b;
                   }()),
             Chunk("data", data)}),
       2, 22050, 16, 200},
      {"data chunk longer than the file: cut to what is there",
       Riff({Chunk("fmt ", FmtBody(2, 22050, 16)), Chunk("data", data, 100000)}), 2, 22050, 16, 200},
      {"fmt last in the file", Riff({Chunk("data", data), Chunk("fmt ", FmtBody(1, 22050, 8))}), 1, 22050, 8,
       200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteData("t.wav", c.file);
    SoundFileReaderWAV reader(&log_, &files_, "t.wav");
    EXPECT_EQ(reader.GetChannels(), c.channels);
    EXPECT_EQ(reader.GetRate(), c.rate);
    EXPECT_EQ(reader.GetBits(), c.bits);
    EXPECT_EQ(reader.GetSize(), c.size);
    const Bytes all = ReadAll(reader, 64);
    EXPECT_EQ(all.size(), c.size);
    // Rewind gives the same bytes again.
    reader.Rewind();
    EXPECT_EQ(ReadAll(reader, 33), all);
  }
  std::uint32_t read = 7;
  bool end = false;
  WriteData("t.wav", soundtest::Wav(2, 44100, 16, data));
  SoundFileReaderWAV reader(&log_, &files_, "t.wav");
  Bytes one(1);
  reader.Read(one.data(), 0, read, end);
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(end);
  EXPECT_EQ(ReadAll(reader, 200), data);
}

TEST_F(SoundFileReaderTest, WavFilesThatAreRefused) {
  const Bytes data(16, 1);
  const Bytes fmt = FmtBody(2, 22050, 16);
  struct Case {
    const char* why;
    Bytes file;
    const char* error;  // empty: FileBinary's own short-read error
  };
  Bytes zeroRiff = soundtest::Wav(2, 22050, 16, data);
  zeroRiff[4] = zeroRiff[5] = zeroRiff[6] = zeroRiff[7] = 0;
  Bytes badWave = soundtest::Wav(2, 22050, 16, data);
  Bytes cutFmt = Riff({Chunk("fmt ", fmt)});
  cutFmt.resize(cutFmt.size() - 4);
  badWave[8] = 'X';
  const Case cases[] = {
      {"shorter than the RIFF header", Bytes{'R', 'I', 'F', 'F', 1, 0}, ""},
      {"not RIFF", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no RIFF header"},
      {"RIFF size zero", zeroRiff, "no RIFF header"},
      {"not WAVE", badWave, "no RIFF header"},
      {"no fmt at all", Riff({Chunk("data", data)}), "no format chunk"},
      {"only a 14-byte fmt", Riff({Chunk("fmt ", Bytes(14, 0)), Chunk("data", data)}), "no format chunk"},
      {"compressed", Riff({Chunk("fmt ", FmtBody(2, 22050, 16, 2)), Chunk("data", data)}), "no format chunk"},
      {"24-bit", Riff({Chunk("fmt ", FmtBody(2, 22050, 24)), Chunk("data", data)}), "no format chunk"},
      {"three channels", Riff({Chunk("fmt ", FmtBody(3, 22050, 16)), Chunk("data", data)}),
       "no format chunk"},
      {"no channels", Riff({Chunk("fmt ", FmtBody(0, 22050, 16)), Chunk("data", data)}), "no format chunk"},
      {"huge chunk size before fmt", Riff({Chunk("junk", Bytes(4, 0), 0xFFFFFFF0u), Chunk("fmt ", fmt)}),
       "no format chunk"},
      {"fmt cut short by the file's end", cutFmt, "no format chunk"},
      {"no data", Riff({Chunk("fmt ", fmt)}), "no data chunk"},
      {"huge chunk size before data",
       Riff({Chunk("fmt ", fmt), Chunk("junk", Bytes(4, 0), 0x7FFFFFFF), Chunk("data", data)}),
       "no data chunk"},
      {"odd chunk without its pad byte hides the data",
       Riff({Chunk("fmt ", fmt), Chunk("LIST", Bytes(3, 'x'), -1, false), Chunk("data", data)}),
       "no data chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteData("bad.wav", c.file);
    try {
      SoundFileReaderWAV reader(&log_, &files_, "bad.wav");
      ADD_FAILURE() << "loaded";
    } catch (const FileError& e) {
      if (*c.error) {
        EXPECT_EQ(e.GetMessage(), "Failed to load \"data\\bad.wav\" sound file - " + std::string(c.error));
      }
    }
  }
  EXPECT_THROW(SoundFileReaderWAV(&log_, &files_, "missing.wav"), FileError);
}

TEST_F(SoundFileReaderTest, EmptyReaderGivesEightBytesOfSilence) {
  SoundFileReaderEMP reader(&log_, &files_, "");
  EXPECT_EQ(reader.GetSize(), 8u);
  EXPECT_EQ(reader.GetChannels(), 1u);
  EXPECT_EQ(reader.GetBits(), 8u);
  EXPECT_EQ(reader.GetRate(), 22050u);
  Bytes block(20, 0);
  std::uint32_t read = 0;
  bool end = false;
  reader.Read(block.data(), 5, read, end);
  EXPECT_EQ(read, 5u);
  EXPECT_FALSE(end);
  reader.Read(block.data() + 5, 20, read, end);
  EXPECT_EQ(read, 3u);
  EXPECT_TRUE(end);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 8), Bytes(8, 128));
  reader.Read(block.data(), 20, read, end);
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(end);
  reader.Rewind();
  reader.Read(block.data(), 20, read, end);
  EXPECT_EQ(read, 8u);
}

TEST_F(SoundFileReaderTest, OggDecodesToItsAnnouncedSizeAndRewinds) {
  const Bytes ogg = testsupport::EncodeOgg(2, 44100, 44100, [](long i, int c) {
    return 0.5f * std::sin(static_cast<float>(i) * (c ? 0.03f : 0.05f));
  });
  ASSERT_FALSE(ogg.empty());
  WriteData("music/tune.ogg", ogg);
  SoundFileReaderOGG reader(&log_, &files_, "music\\tune.ogg");
  EXPECT_EQ(reader.GetChannels(), 2u);
  EXPECT_EQ(reader.GetRate(), 44100u);
  EXPECT_EQ(reader.GetBits(), 16u);
  EXPECT_EQ(reader.GetSize(), 176400u);
  const Bytes first = ReadAll(reader, 10000);
  EXPECT_EQ(first.size(), 176400u);
  // Not silence: the decoder produced the tone.
  int loud = 0;
  for (std::size_t i = 0; i + 1 < first.size(); i += 2) {
    loud += std::abs(static_cast<std::int16_t>(first[i] | (first[i + 1] << 8))) > 8000;
  }
  EXPECT_GT(loud, 10000);
  EXPECT_TRUE(reader.Rewind());
  const Bytes again = ReadAll(reader, 7777);
  ASSERT_EQ(again.size(), first.size());
  std::size_t firstDiff = 0, diffs = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (first[i] != again[i]) {
      if (!diffs)
        firstDiff = i;
      ++diffs;
    }
  }
  EXPECT_EQ(diffs, 0u) << "first difference at byte " << firstDiff;
}

TEST_F(SoundFileReaderTest, OggRefusesGarbageTruncationAndManyChannels) {
  const Bytes good =
      testsupport::EncodeOgg(1, 22050, 22050, [](long i, int) { return 0.3f * std::sin(i * 0.1f); });
  const Bytes surround = testsupport::EncodeOgg(3, 22050, 2205, [](long, int) { return 0.0f; });
  ASSERT_FALSE(surround.empty());
  Bytes wavAsOgg = soundtest::Wav(1, 22050, 16, Bytes(100, 0));
  struct Case {
    const char* why;
    Bytes file;
  };
  const Case cases[] = {
      {"garbage", Bytes(5000, 0x5A)},
      {"a WAV file", wavAsOgg},
      {"headers only", Bytes(good.begin(), good.begin() + 40)},
      {"empty", Bytes{}},
      {"three channels", surround},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteData("bad.ogg", c.file);
    try {
      SoundFileReaderOGG reader(&log_, &files_, "bad.ogg");
      ADD_FAILURE() << "loaded";
    } catch (const FileError& e) {
      EXPECT_EQ(e.GetMessage(), "Failed to load \"data\\bad.ogg\" sound file - incorrect format");
    }
  }
}

// Runs of damaged pages in the middle of an Ogg stream. Each damaged page is well formed but out of
// sequence with the page before it (pages were lost there) and holds nothing but the tail of a packet
// that began on a lost page: libogg drops that tail and reports the gap, so each such page makes ov_read
// answer OV_HOLE once and give no audio. The good page after a run follows the run's last page in
// sequence, so it decodes as if nothing had happened. Read skips a run shorter than
// kMaxConsecutiveErrors and plays on; a run as long as that ends the read where the damage begins, and
// the reader stays at its end until it is rewound.
TEST_F(SoundFileReaderTest, OggReadSkipsShortRunsOfDamagedPagesAndEndsAtLongOnes) {
  // Noise over a tone: enough bits for several pages.
  const Bytes ogg = testsupport::EncodeOgg(1, 22050, 22050 * 4, [](long i, int) {
    const auto noise = static_cast<float>((static_cast<std::uint32_t>(i) * 2654435761u >> 16) & 0x7FF);
    return 0.3f * std::sin(static_cast<float>(i) * 0.07f) + 0.2f * (noise / 1024.0f - 1.0f);
  });
  const std::vector<Bytes> pages = SplitPages(ogg);
  // Damage goes after an audio page whose successor begins with a new packet, so that nothing the run
  // replaces is lost from the good pages.
  std::vector<std::size_t> places;
  for (std::size_t i = 2; i + 2 < pages.size(); ++i) {
    const ogg_page next = View(pages[i + 1]);
    if (PageGranule(pages[i]) > 0 && !ogg_page_continued(&next))
      places.push_back(i);
  }
  ASSERT_GE(places.size(), 3u) << pages.size() << " pages";
  const std::size_t first = places.front(), middle = places[places.size() / 2], last = places.back();

  WriteData("clean.ogg", ogg);
  SoundFileReaderOGG cleanReader(&log_, &files_, "clean.ogg");
  const Bytes clean = ReadAll(cleanReader, 4096);
  ASSERT_EQ(clean.size(), cleanReader.GetSize());
  // Mono 16-bit: two bytes a frame, up to the granule position of the last page before the damage.
  const Bytes beforeMiddle(clean.begin(), clean.begin() + 2 * PageGranule(pages[middle]));

  const int limit = SoundFileReaderOGG::kMaxConsecutiveErrors;
  struct Case {
    const char* why;
    std::vector<DamagedRun> runs;
    const Bytes& expected;
  };
  const Case cases[] = {
      {"one page short of the limit: skipped", {{middle, limit - 1}}, clean},
      {"two such runs apart: each skipped", {{first, limit - 1}, {last, limit - 1}}, clean},
      {"as many pages as the limit: the read ends before them", {{middle, limit}}, beforeMiddle},
      {"a long stretch: the read ends before it", {{middle, 6 * limit}}, beforeMiddle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteData("damaged.ogg", WithDamagedRuns(pages, c.runs));
    SoundFileReaderOGG reader(&log_, &files_, "damaged.ogg");
    EXPECT_EQ(reader.GetSize(), clean.size());
    // In one call, as a sound held whole is read: the count of errors in a row must start again
    // after the good audio between two runs, not only at the next call.
    bool ended = false;
    const Bytes got = ReadAll(reader, reader.GetSize(), &ended);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(SameBytes(got, c.expected));
    // Once ended, the reader gives nothing more: not the audio after the damage either.
    Bytes block(4096, 0);
    std::uint32_t read = 1;
    bool end = false;
    reader.Read(block.data(), 4096, read, end);
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(end);
    // Rewound, it plays the same again, read in pieces as a stream is.
    EXPECT_TRUE(reader.Rewind());
    EXPECT_TRUE(SameBytes(ReadAll(reader, 3000), c.expected));
  }
}

}  // namespace
