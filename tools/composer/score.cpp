/*
 * Parses the score into a Song in two stages. Reader::read takes the text line by line, stores or
 * expands macros and hands the words to statement, which changes the song at once or, while a
 * pattern is open, passes them to pattern_line to be collected as text. Only after the last line
 * does build_all turn the collected patterns into cells, so a pattern may use samples and drums
 * described further down. Macros and the source of a "like" copy must come before their use. The
 * first error ends the reading with an exception.
 */
#include "tools/composer/score.h"

#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tools/composer/pattern_build.h"
#include "tools/composer/periods.h"
#include "tools/composer/score_text.h"

namespace composer {

namespace {

// ---------------------------------------------------------------- the text

struct Line {
  int number = 0;
  std::vector<std::string> words;
};

// Spacing between words is lost here, so a quoted title or name with two spaces in a row ends up
// with one.
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string w;
  while (in >> w) {
    if (w[0] == '#') {
      break;  // a word that starts with '#' opens a comment; C#4 does not
    }
    words.push_back(w);
  }
  return words;
}

// Holds the state of one reading. read does not clear the macros, drums or pattern texts, so each
// score needs a fresh Reader.
class Reader {
 public:
  explicit Reader(std::string origin) : origin_(std::move(origin)) {}

  Song read(const std::string& text);

 private:
  [[noreturn]] void fail(int line, const std::string& what) const {
    throw std::runtime_error(origin_ + ":" + std::to_string(line) + ": " + what);
  }

  int number(int line, const std::string& word, int lo, int hi) const;
  void statement(const Line& l);
  void sample_statement(const Line& l);
  void pattern_statement(const Line& l);
  void pattern_line(const Line& l);
  std::string expand(int line, const std::string& text, int depth) const;

  void build_all();

  std::string origin_;
  Song song_;
  // Bodies are kept with their inner $names unexpanded; these are looked up at each use, with the
  // definitions valid at that line.
  std::map<std::string, std::string> macros_;
  std::map<char, Drum> drums_;
  // Indexed by pattern number. Writing pattern 5 first leaves 0 to 4 as undefined entries, which
  // build_all refuses if they are still undefined at the end.
  std::vector<PatternText> texts_;
  // Index into texts_ of the pattern being written, or -1 between patterns.
  int open_pattern_ = -1;
};

// Turns a refusal by score_number into an error with its line. The ranges the callers pass are
// what lets them narrow the result to a byte or use it as an index without another check.
int Reader::number(int line, const std::string& word, int lo, int hi) const {
  std::string error;
  const auto v = score_number(word, lo, hi, error);
  if (!v) fail(line, error);
  return *v;
}

// Gives -1 for any other character; callers test for that before they combine digits.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// Replaces each $name by its body, itself expanded. A name is the longest run of letters, digits
// and underscores, so it ends at a mark such as ':' or '/'.
std::string Reader::expand(int line, const std::string& text, int depth) const {
  // Stops a macro that names itself, directly or through others. The line itself is depth 0, so
  // sixteen nested bodies still pass.
  if (depth > 16) {
    fail(line, "macros nest too deeply");
  }
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '$') {
      out += text[i++];
      continue;
    }
    std::size_t j = i + 1;
    while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) {
      ++j;
    }
    const std::string name = text.substr(i + 1, j - i - 1);
    const auto found = macros_.find(name);
    if (found == macros_.end()) {
      fail(line, "unknown macro $" + name);
    }
    out += expand(line, found->second, depth + 1);
    i = j;
  }
  return out;
}

Song Reader::read(const std::string& text) {
  song_.order.clear();
  song_.patterns.clear();
  std::istringstream in(text);
  std::string raw;
  int number_of_line = 0;
  while (std::getline(in, raw)) {
    ++number_of_line;
    Line l;
    l.number = number_of_line;
    const std::vector<std::string> first = split_words(raw);
    if (first.empty()) {
      continue;
    }
    // Handled before expansion and before the open pattern is considered, so a define also works
    // inside a pattern. Defining a name again changes only the lines that follow.
    if (first[0] == "define") {
      if (first.size() < 2) {
        fail(l.number, "define needs a name");
      }
      // The body is the rest of the line as written, minus its comment.
      std::string body;
      // The space after each word ends that word: with "define x E4", "$x/8" becomes "E4 /8",
      // which is two words.
      for (std::size_t i = 2; i < first.size(); ++i) {
        body += first[i] + " ";
      }
      macros_[first[1]] = body;
      continue;
    }
    l.words = split_words(expand(l.number, raw, 0));
    statement(l);
  }
  if (open_pattern_ >= 0) {
    fail(number_of_line, "pattern " + std::to_string(open_pattern_) + " has no end");
  }
  build_all();
  return song_;
}

// An open pattern takes every line except "end" as its own, so words such as "order" or "sample"
// have their meaning only between patterns.
void Reader::statement(const Line& l) {
  const std::string& head = l.words[0];
  if (open_pattern_ >= 0) {
    if (head == "end") {
      open_pattern_ = -1;
    } else {
      pattern_line(l);
    }
    return;
  }
  if (head == "title") {
    std::string t;
    for (std::size_t i = 1; i < l.words.size(); ++i) {
      t += (i > 1 ? " " : "") + l.words[i];
    }
    // The quotes are optional and do not count towards the 20 characters. The limit is enforced
    // here because put_text would cut a longer title without a word.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
      t = t.substr(1, t.size() - 2);
    }
    if (t.size() > 20) {
      fail(l.number, "the title holds at most 20 characters");
    }
    song_.title = t;
  } else if (head == "sample") {
    sample_statement(l);
  } else if (head == "order") {
    // Further order lines add to the list, so the limit below applies to their total.
    for (std::size_t i = 1; i < l.words.size(); ++i) {
      song_.order.push_back(static_cast<std::uint8_t>(number(l.number, l.words[i], 0, 63)));
    }
    if (song_.order.size() > ORDER_SLOTS) {
      fail(l.number, "more than 128 order positions");
    }
  } else if (head == "restart") {
    if (l.words.size() != 2) {
      fail(l.number, "restart takes one number");
    }
    song_.restart_position = static_cast<std::uint8_t>(number(l.number, l.words[1], 0, 127));
  } else if (head == "drum") {
    // drum <char> <sample> <note> [<effect>]
    if (l.words.size() < 4 || l.words.size() > 5 || l.words[1].size() != 1) {
      fail(l.number, "drum <char> <sample> <note> [<effect>]");
    }
    Drum d;
    d.sample = number(l.number, l.words[2], 1, 31);
    const auto note = parse_note_name(l.words[3]);
    if (!note) {
      fail(l.number, "not a note: " + l.words[3]);
    }
    d.note = *note;
    if (l.words.size() == 5) {
      const std::string& e = l.words[4];
      if (e.size() != 3 || hex_digit(e[0]) < 0 || hex_digit(e[1]) < 0 || hex_digit(e[2]) < 0) {
        fail(l.number, "an effect is three hex digits: " + e);
      }
      d.has_effect = true;
      d.effect = hex_digit(e[0]);
      d.param = hex_digit(e[1]) * 16 + hex_digit(e[2]);
    }
    const char c = l.words[1][0];
    // build_pattern reads '.' as an empty step and '|' as a bar line before it looks for a drum,
    // so a drum under either character could not be reached.
    if (c == '.' || c == '|') {
      fail(l.number, "'.' and '|' are reserved in drum strings");
    }
    // A later line for the same character replaces this one, and since drums are looked up in
    // build_all, the last definition holds for every pattern, even those written above it.
    drums_[c] = d;
  } else if (head == "pattern") {
    pattern_statement(l);
  } else {
    fail(l.number, "unknown statement: " + head);
  }
}

// Writes straight into the sample's slot. After the name the fields may come in any order, and a
// volume or finetune that is not given keeps the slot's value.
void Reader::sample_statement(const Line& l) {
  // sample <n> <recipe> "<name>" length <bytes> volume <v> finetune <f> loop|once base <note>
  if (l.words.size() < 4) {
    fail(l.number, "sample <n> <recipe> \"<name>\" ...");
  }
  const int n = number(l.number, l.words[1], 1, SAMPLE_SLOTS);
  Sample& s = song_.samples[static_cast<std::size_t>(n - 1)];
  s.recipe = l.words[2];
  std::size_t i = 3;
  // The name may hold spaces: it runs to the word that closes the quotes.
  std::string name = l.words[i++];
  // The size test keeps a lone quote from being both opening and closing: a name written with a
  // space after its first quote arrives as '"' and 'A"' and has to be joined first.
  while (name.size() < 2 || name.back() != '"') {
    if (i >= l.words.size()) {
      fail(l.number, "unterminated sample name");
    }
    name += " " + l.words[i++];
  }
  if (name.front() != '"') {
    fail(l.number, "the sample name goes in double quotes");
  }
  s.name = name.substr(1, name.size() - 2);
  if (s.name.size() > 22) {
    fail(l.number, "a sample name holds at most 22 characters");
  }
  bool have_base = false;
  bool have_kind = false;
  while (i < l.words.size()) {
    const std::string& key = l.words[i++];
    if (key == "loop" || key == "once") {
      s.loops = key == "loop";
      have_kind = true;
      continue;
    }
    if (i >= l.words.size()) {
      fail(l.number, key + " needs a value");
    }
    const std::string& value = l.words[i++];
    if (key == "length") {
      // write_module stores lengths in words; the upper limit of 65534 bytes is 32767 of them.
      const int bytes = number(l.number, value, 6, 65534);
      if (bytes % 2 != 0) {
        fail(l.number, "a sample length is a whole number of words");
      }
      s.length = static_cast<std::size_t>(bytes);
    } else if (key == "volume") {
      s.volume = static_cast<std::uint8_t>(number(l.number, value, 0, 64));
    } else if (key == "finetune") {
      s.finetune = static_cast<std::uint8_t>(number(l.number, value, 0, 15));
    } else if (key == "base") {
      const auto note = parse_note_name(value);
      if (!note) {
        fail(l.number, "not a note: " + value);
      }
      s.base_note = *note;
      have_base = true;
    } else {
      fail(l.number, "unknown sample field: " + key);
    }
  }
  // build_pattern needs the base note to find periods, and takes a length of 0 as the sign of a
  // sample that was not described.
  if (s.length == 0 || !have_base || !have_kind) {
    fail(l.number, "a sample needs length, base and loop or once");
  }
}

// Opens a pattern, empty or as a copy of an earlier one. The new entry is not yet defined when the
// source is checked, so a pattern cannot copy itself.
void Reader::pattern_statement(const Line& l) {
  // pattern <n> [like <m>]
  if (l.words.size() != 2 && !(l.words.size() == 4 && l.words[2] == "like")) {
    fail(l.number, "pattern <n> [like <m>]");
  }
  const int n = number(l.number, l.words[1], 0, 63);
  if (texts_.size() <= static_cast<std::size_t>(n)) {
    texts_.resize(static_cast<std::size_t>(n) + 1);
  }
  if (texts_[static_cast<std::size_t>(n)].defined) {
    fail(l.number, "pattern " + l.words[1] + " is written twice");
  }
  PatternText t;
  if (l.words.size() == 4) {
    const int m = number(l.number, l.words[3], 0, 63);
    if (static_cast<std::size_t>(m) >= texts_.size() || !texts_[static_cast<std::size_t>(m)].defined) {
      fail(l.number, "pattern " + l.words[3] + " must be written before it is copied");
    }
    t = texts_[static_cast<std::size_t>(m)];
    // Marks the copied parts as replaceable: the first new line for a channel drops what was
    // copied there, and later lines add to it. Notes and control effects are marked apart, so
    // rewriting the notes keeps the copied effects. Copied echoes stay until an echo or noecho
    // names their target.
    for (ChannelPart& c : t.channels) {
      c.segments_inherited = true;
      c.controls_inherited = true;
    }
  }
  t.defined = true;
  t.line = l.number;
  texts_[static_cast<std::size_t>(n)] = t;
  open_pattern_ = n;
}

// Channel lists such as "2" or "3,4".
std::vector<int> parse_channels(const std::string& word) {
  std::vector<int> list;
  std::string part;
  std::istringstream in(word);
  while (std::getline(in, part, ',')) {
    // An empty list means a bad word: one wrong entry, as in "2,x", discards the whole list.
    if (part.size() != 1 || part[0] < '0' || part[0] >= '0' + CHANNELS) {
      return {};
    }
    list.push_back(part[0] - '0');
  }
  return list;
}

// Collects one line of the open pattern: an echo change, control effects, a drum string or notes.
// Only the form is checked here; bar lines, row counts and clashes in a cell are left to
// build_pattern.
void Reader::pattern_line(const Line& l) {
  PatternText& t = texts_[static_cast<std::size_t>(open_pattern_)];
  const std::vector<std::string>& w = l.words;
  if (w[0] == "echo") {
    // echo <source> <target> <delay rows> <volume>
    if (w.size() != 5) {
      fail(l.number, "echo <source> <target> <delay> <volume>");
    }
    Echo e;
    e.source = number(l.number, w[1], 0, CHANNELS - 1);
    e.target = number(l.number, w[2], 0, CHANNELS - 1);
    e.delay = number(l.number, w[3], 1, ROWS - 1);
    e.volume = number(l.number, w[4], 0, 64);
    e.line = l.number;
    if (e.source == e.target) {
      fail(l.number, "an echo needs another channel");
    }
    // A target has at most one echo, so a new one replaces the old, which is how a copied pattern
    // changes it. The new echo goes to the end of the list, and build_pattern places echoes in
    // that order: an echo of an echoed channel must come after the echo it repeats.
    for (std::size_t i = 0; i < t.echoes.size(); ++i) {
      if (t.echoes[i].target == e.target) {
        t.echoes.erase(t.echoes.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    t.echoes.push_back(e);
    return;
  }
  if (w[0] == "noecho") {
    if (w.size() != 2) {
      fail(l.number, "noecho <target>");
    }
    const int target = number(l.number, w[1], 0, CHANNELS - 1);
    // Finding no echo for the target is not an error.
    for (std::size_t i = 0; i < t.echoes.size(); ++i) {
      if (t.echoes[i].target == target) {
        t.echoes.erase(t.echoes.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    return;
  }
  if (w.size() < 2) {
    fail(l.number, "expected <channels> <sample>: ..., <channel> drums: ... or <channel> fx: ...");
  }
  const std::vector<int> channels = parse_channels(w[0]);
  if (channels.empty()) {
    fail(l.number, "not a channel list: " + w[0]);
  }
  std::string kind = w[1];
  if (kind.empty() || kind.back() != ':') {
    fail(l.number, "a part name ends in ':' (" + kind + ")");
  }
  kind.pop_back();
  std::vector<std::string> rest(w.begin() + 2, w.end());

  if (kind == "fx") {
    if (channels.size() != 1) {
      fail(l.number, "control effects go on one channel");
    }
    ChannelPart& c = t.channels[static_cast<std::size_t>(channels[0])];
    if (c.controls_inherited) {
      c.controls.clear();
      c.controls_inherited = false;
    }
    // "16=C20" puts effect 12 with parameter 2 * 16 + 0 = 32 on row 16. An item without '=' leaves
    // e empty and fails the size test.
    for (const std::string& item : rest) {
      const std::size_t eq = item.find('=');
      const std::string e = eq == std::string::npos ? "" : item.substr(eq + 1);
      if (e.size() != 3 || hex_digit(e[0]) < 0 || hex_digit(e[1]) < 0 || hex_digit(e[2]) < 0) {
        fail(l.number, "control effects are <row>=<three hex digits>: " + item);
      }
      Control ctl;
      ctl.row = number(l.number, item.substr(0, eq), 0, ROWS - 1);
      ctl.effect = hex_digit(e[0]);
      ctl.param = hex_digit(e[1]) * 16 + hex_digit(e[2]);
      ctl.line = l.number;
      c.controls.push_back(ctl);
    }
    return;
  }

  // One segment per listed channel, in the order written; both branches fill these and the loop at
  // the end hands them out.
  std::vector<Segment> pieces(channels.size());
  if (kind == "drums" || kind.rfind("drums/", 0) == 0) {
    if (channels.size() != 1) {
      fail(l.number, "a drum string goes on one channel");
    }
    Segment s;
    s.drums = true;
    s.line = l.number;
    // "drums/2:" makes each step last two rows; plain "drums:" makes it one.
    s.step_rows = kind == "drums" ? 1 : number(l.number, kind.substr(6), 1, ROWS);
    // The words are joined, so spaces in a drum string are only for reading.
    for (const std::string& r : rest) {
      s.steps += r;
    }
    pieces[0] = s;
  } else {
    // Sample 0 is allowed for lines that hold only rests, steps or volumes; build_pattern refuses
    // a note on such a line.
    const int sample = number(l.number, kind, 0, SAMPLE_SLOTS);
    for (std::size_t k = 0; k < channels.size(); ++k) {
      pieces[k].sample = sample;
      pieces[k].line = l.number;
    }
    // A chord token ("E4+C5/8") gives its k-th note to the k-th channel;
    // every other token goes to all of them.
    for (const std::string& token : rest) {
      // On channels "3,4", "E4+C5/8" splits into head "E4+C5" and suffix "/8", so channel 3 gets
      // "E4/8" and channel 4 gets "C5/8".
      const std::size_t tail = token.find_first_of("/:");
      const std::string head = token.substr(0, tail);
      const std::string suffix = tail == std::string::npos ? "" : token.substr(tail);
      std::vector<std::string> notes;
      std::string part;
      std::istringstream in(head);
      while (std::getline(in, part, '+')) {
        notes.push_back(part);
      }
      if (notes.size() > 1) {
        if (notes.size() != channels.size()) {
          fail(l.number, "chord " + token + " does not match " + std::to_string(channels.size()) + " channels");
        }
        for (std::size_t k = 0; k < channels.size(); ++k) {
          pieces[k].tokens.push_back(notes[k] + suffix);
        }
      } else {
        for (Segment& p : pieces) {
          p.tokens.push_back(token);
        }
      }
    }
  }
  for (std::size_t k = 0; k < channels.size(); ++k) {
    ChannelPart& c = t.channels[static_cast<std::size_t>(channels[k])];
    if (c.segments_inherited) {
      c.segments.clear();
      c.segments_inherited = false;
    }
    // Several lines for a channel follow one another in time, and together they must fill the
    // pattern's 64 rows.
    c.segments.push_back(pieces[k]);
  }
}

// Runs once all lines are read, when samples and drums have their final values.
void Reader::build_all() {
  if (song_.order.empty()) {
    throw std::runtime_error(origin_ + ": no order list");
  }
  int highest = 0;
  for (const std::uint8_t p : song_.order) {
    highest = p > highest ? p : highest;
  }
  // An order entry beyond the last written pattern gets an undefined entry here, so the loop below
  // reports it by number.
  if (texts_.size() < static_cast<std::size_t>(highest) + 1) {
    texts_.resize(static_cast<std::size_t>(highest) + 1);
  }
  song_.patterns.assign(texts_.size(), Pattern{});
  // Every number up to the highest must be written, including patterns that no order position
  // plays.
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    if (!texts_[i].defined) {
      throw std::runtime_error(origin_ + ": pattern " + std::to_string(i) + " is never written");
    }
    song_.patterns[i] = build_pattern(texts_[i], static_cast<int>(i), song_.samples, drums_, origin_);
  }
}

}  // namespace

// origin only appears in error messages; the text itself has already been read by the caller.
Song read_score(const std::string& text, const std::string& origin) {
  Reader r(origin);
  return r.read(text);
}

}  // namespace composer
