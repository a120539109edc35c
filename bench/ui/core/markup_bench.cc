// Throughput of the skin markup parser against pugixml on the same UTF-8 bytes, and of the
// skin archive's entry read against zlib's own one-call raw inflate of the same data.
// Run: tests/support/wine-run.sh build/bench/ui/core/markup_bench.exe

#include <windows.h>
#include <stdio.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "pugixml.hpp"
#include "ui/core/markup.h"
#include "ui/core/zip_archive.h"

namespace {

// MB/s of `bytes` per call over one round that repeats the work for at least 0.2 s.
double RoundMBps(size_t bytes, const std::function<void()>& work) {
  // Turns calls per second into throughput: a 100,000-byte document parsed 500 times a second
  // gives 100000 * 500 / 1e6 = 50 MB/s.
  return static_cast<double>(bytes) * bench::CallsPerSecond(0.2, work) / 1e6;
}

// Best of five rounds of each piece of work, the rounds of all pieces interleaved so that a
// change in the machine's load hits them alike.
std::vector<double> MeasureMBps(size_t bytes, const std::vector<std::function<void()>>& works) {
  // Each slot starts at 0, so the first round always sets it; keeping the maximum reports the
  // round least disturbed by other load.
  std::vector<double> best(works.size(), 0.0);
  for (int round = 0; round < 5; ++round) {
    for (size_t i = 0; i < works.size(); ++i) {
      best[i] = std::max(best[i], RoundMBps(bytes, works[i]));
    }
  }
  return best;
}

// Returns an empty string when the file cannot be opened, and main skips the document in that
// case.
std::string ReadFile(const char* path) {
  std::string bytes;
  if (FILE* file = fopen(path, "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.append(buffer, n);
    fclose(file);
  }
  return bytes;
}

// A window layout like the installer's: pages of boxes, labels and buttons with classes,
// Chinese text and entities. `pages` sets the size.
std::string MakeLayout(int pages) {
  // Each page repeats the same block with the page number in its names so that every name stays
  // unique, and the document grows linearly with `pages`.
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Window size=\"600,400\" "
                    "caption=\"0,0,0,400\" shadowattached=\"true\">\n<VBox bkcolor=\"white\">\n";
  for (int p = 0; p < pages; ++p) {
    std::string n = std::to_string(p);
    xml += "  <VBox name=\"page" + n + "\" visible=\"false\" padding=\"20,10,20,10\">\n"
           "    <!-- page " + n + " -->\n"
           "    <Control name=\"applogo" + n + "\" width=\"80\" height=\"80\" halign=\"center\" "
           "bkimage=\"file='logo.png' corner='2,2,2,2'\"/>\n"
           "    <Label name=\"title" + n + "\" text=\"\xE6\x82\xA8\xE7\x9A\x84\xE8\xBD\xAF\xE4\xBB\xB6 &amp; "
           "&quot;Kestrova&quot;\" font=\"28\" normaltextcolor=\"white\" width=\"auto\"/>\n"
           "    <HBox height=\"auto\" childmargin=\"10\">\n"
           "      <Control/>\n"
           "      <Button class=\"btn_global_blue_80x30\" name=\"btn_ok" + n + "\" text=\"\xE7\xA1\xAE\xE5\xAE\x9A\" width=\"92\"/>\n"
           "      <Button class=\"btn_global_white_80x30\" name=\"btn_no" + n + "\" text=\"\xE5\x8F\x96\xE6\xB6\x88\"/>\n"
           "    </HBox>\n"
           "  </VBox>\n";
  }
  return xml + "</VBox>\n</Window>\n";
}

// Walks the siblings from `node` and recurses into each one's children. Counting non-empty values
// makes the walk touch every attribute value, and the total is printed next to pugixml's as a
// check that both parsers saw the same tree.
size_t WalkMarkup(ui::MarkupNode node) {
  size_t attributes = 0;
  for (; node.IsValid(); node = node.GetSibling()) {
    int count = node.GetAttributeCount();
    for (int i = 0; i < count; ++i) attributes += node.GetAttributeValue(i)[0] != 0;
    attributes += WalkMarkup(node.GetChild());
  }
  return attributes;
}

// Starts from the children of `node`, so passing the document visits every element below it, while
// WalkMarkup starts at the root element itself.
size_t WalkPugi(pugi::xml_node node) {
  size_t attributes = 0;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) {
      attributes += a.value()[0] != 0;
    }
    attributes += WalkPugi(child);
  }
  return attributes;
}

void BenchDocument(const char* label, const std::string& xml) {
  size_t ours_attributes = 0, pugi_attributes = 0;
  // UTF-8 never takes fewer bytes than the UTF-16 units it becomes (1, 2 or 3 bytes give one unit,
  // 4 bytes give two), so xml.size() units are enough. `text` keeps only the converted units, so
  // c_str() ends exactly at the document's end.
  std::wstring wide(xml.size() + 1, L'\0');
  int wide_length = MultiByteToWideChar(CP_UTF8, 0, xml.data(), static_cast<int>(xml.size()),
                                        &wide[0], static_cast<int>(wide.size()));
  std::wstring text(wide.data(), static_cast<size_t>(wide_length));
  // The speeds come back in the order of the lambdas: 0 ours with walk, 1 pugixml with walk, 2
  // ours without walk, 3 conversion, 4 parse of UTF-16. All of them use the UTF-8 size, so the
  // figures stay comparable.
  std::vector<double> speeds = MeasureMBps(xml.size(), {
      [&] {
        ui::Markup markup;
        markup.LoadFromUtf8(xml.data(), xml.size());
        ours_attributes = WalkMarkup(markup.GetRoot());
      },
      [&] {
        pugi::xml_document document;
        document.load_buffer(xml.data(), xml.size());
        pugi_attributes = WalkPugi(document);
      },
      // Where our time goes: without the walk, the conversion alone, the parse alone.
      [&] {
        ui::Markup markup;
        markup.LoadFromUtf8(xml.data(), xml.size());
      },
      [&] {
        // Reuses `wide` so that no allocation is timed, only the conversion.
        MultiByteToWideChar(CP_UTF8, 0, xml.data(), static_cast<int>(xml.size()), &wide[0],
                            static_cast<int>(wide.size()));
      },
      [&] {
        ui::Markup markup;
        markup.Load(text.c_str());
      },
  });
  // A ratio above 1 means pugixml is faster than Markup.
  printf("%-26s %8zu B  Markup %6.1f MB/s  pugixml %6.1f MB/s  ratio %.2f | without walk %6.1f, "
         "UTF-8->UTF-16 %6.1f, parse of UTF-16 %6.1f MB/s (attributes %zu/%zu)\n",
         label, xml.size(), speeds[0], speeds[1], speeds[1] / speeds[0], speeds[2], speeds[3],
         speeds[4], ours_attributes, pugi_attributes);
}

// Negative window bits give a raw deflate stream with no zlib header, which is the form a zip
// entry stores. deflateBound sizes `out` so that one Z_FINISH call completes, and the result is
// then cut to total_out.
std::string RawDeflate(const std::string& data) {
  z_stream stream = {};
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Writes the value little-endian: Put(out, 0x0201, 2) appends 0x01 then 0x02.
void Put(std::string* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One deflated entry in an archive of our own making.
std::string MakeDeflatedZip(const std::string& name, const std::string& data,
                            const std::string& deflated) {
  // Local header: signature, version 20, flags 0, method 8 (deflate), zero time and date, CRC,
  // compressed and uncompressed sizes, name length and no extra field, followed by the name and
  // the data. The central entry repeats these and gives a local header offset of 0, because the
  // local header starts the archive.
  uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  std::string zip, central;
  Put(&zip, 0x04034b50, 4); Put(&zip, 20, 2); Put(&zip, 0, 2); Put(&zip, 8, 2); Put(&zip, 0, 4);
  Put(&zip, crc, 4); Put(&zip, static_cast<uint32_t>(deflated.size()), 4);
  Put(&zip, static_cast<uint32_t>(data.size()), 4); Put(&zip, static_cast<uint32_t>(name.size()), 2);
  Put(&zip, 0, 2);
  zip += name + deflated;
  Put(&central, 0x02014b50, 4); Put(&central, 20, 2); Put(&central, 20, 2); Put(&central, 0, 2);
  Put(&central, 8, 2); Put(&central, 0, 4); Put(&central, crc, 4);
  Put(&central, static_cast<uint32_t>(deflated.size()), 4);
  Put(&central, static_cast<uint32_t>(data.size()), 4);
  Put(&central, static_cast<uint32_t>(name.size()), 2); Put(&central, 0, 2); Put(&central, 0, 2);
  Put(&central, 0, 2); Put(&central, 0, 2); Put(&central, 0, 4); Put(&central, 0, 4);
  central += name;
  // Taken before the central directory is appended, so it equals the length of the local header,
  // the name and the data.
  uint32_t cd_offset = static_cast<uint32_t>(zip.size());
  zip += central;
  Put(&zip, 0x06054b50, 4); Put(&zip, 0, 2); Put(&zip, 0, 2); Put(&zip, 1, 2); Put(&zip, 1, 2);
  // End record: disk numbers 0, one entry on this disk and one in total, then the directory's size
  // and offset, and no comment.
  Put(&zip, static_cast<uint32_t>(central.size()), 4); Put(&zip, cd_offset, 4); Put(&zip, 0, 2);
  return zip;
}

void BenchInflate(const char* label, const std::string& data) {
  std::string deflated = RawDeflate(data);
  // The name is stored in lower case while ReadEntry is asked for "RESOURCES/entry.bin"; if the
  // look-up fails, `ok` turns false and the line prints READ FAILED.
  std::string zip = MakeDeflatedZip("resources/entry.bin", data, deflated);
  ui::ZipArchive archive;
  if (!archive.Open(zip.data(), zip.size())) {
    printf("%s: archive did not open\n", label);
    return;
  }
  // One buffer of the uncompressed size is shared by the zlib inflate, ReadEntryInto and the CRC
  // pass, so none of them allocates inside the timed call.
  std::vector<unsigned char> output(data.size());
  bool ok = true;
  std::vector<double> speeds = MeasureMBps(data.size(), {
      [&] {
        std::vector<unsigned char> entry;
        // The call comes before `&& ok` so that it still runs after an earlier failure. A single
        // failure in any round leaves `ok` false for good.
        ok = archive.ReadEntry("RESOURCES/entry.bin", &entry) && ok;
      },
      [&] {
        z_stream stream = {};
        // Init and End run on every call, so zlib's setup cost is counted just as the archive
        // read's is.
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(&deflated[0]);
        stream.avail_in = static_cast<uInt>(deflated.size());
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        // A single Z_FINISH call is enough because `output` holds the whole uncompressed data.
        inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
      },
      [&] { ok = archive.ReadEntryInto(0, output.data(), output.size()) && ok; },
      [&] { crc32(0, output.data(), static_cast<uInt>(output.size())); },
  });
  // A ratio above 1 means zlib's one-call inflate is faster than ReadEntry.
  double ours = speeds[0], zlib = speeds[1], into = speeds[2], crc = speeds[3];
  printf("%-26s %8zu B -> %7zu B  ReadEntry %6.1f MB/s  zlib inflate %6.1f MB/s  ratio %.2f | "
         "ReadEntryInto (caller's buffer) %6.1f, CRC-32 alone %6.1f MB/s%s\n",
         label, data.size(), deflated.size(), ours, zlib, zlib / ours, into, crc,
         ok ? "" : "  READ FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  printf("Markup: UTF-8 bytes to a tree with every attribute read; pugixml %s the same bytes.\n",
         "load_buffer + walk on");
  // argv[1] is an optional path to a real skin file; without it, or if it reads empty, only the
  // generated layouts run.
  std::string global = argc > 1 ? ReadFile(argv[1]) : std::string();
  if (!global.empty()) BenchDocument("global.xml (skin style)", global);
  BenchDocument("layout, 6 pages", MakeLayout(6));
  BenchDocument("layout, 100 pages", MakeLayout(100));
  // Kept in a variable so that the inflate benchmark below can reuse the same large document.
  std::string large = MakeLayout(3300);
  BenchDocument("layout, 3300 pages", large);

  printf("\nArchive entry read (look-up, header checks, inflate, CRC-32) against zlib one-call raw "
         "inflate of the same stream.\n");
  BenchInflate("large layout XML", large);
  std::string mixed;
  uint32_t state = 12345;
  // 4 * 1024 * 1024 = 4,194,304 bytes. A fixed seed makes the bytes the same on every run.
  for (size_t i = 0; i < 4 * 1024 * 1024; ++i) {
    state = state * 1103515245u + 12345u;
    // Every 7th byte is the top byte of a linear congruential generator, whose high bits vary more
    // than its low ones. The other bytes cycle through an 11-character phrase, so the data
    // compresses, but not trivially.
    mixed.push_back(static_cast<char>((i % 7 == 0) ? (state >> 24) : "image data "[i % 11]));
  }
  BenchInflate("4 MiB mixed bytes", mixed);
  return 0;
}
