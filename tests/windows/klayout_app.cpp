// A stand-in for KLayout for Windows's klayout_app.exe, for the tests of the Windows packages
// under wine: it records the words it is started with and writes the result files that the
// adapter script it is given would have written, so that the four steps and the demo run to
// their end without KLayout. Each start appends one line to the file that KORAX_KLAYOUT_CALLS
// names: its words, each in brackets. KORAX_KLAYOUT_STATUS, when set, is the status it ends
// with, as a script that stopped half-way: its one result unfinished under a temporary name,
// listed in the starter's temps file as the scripts list one ("temp PATH", with forward slashes,
// as Ruby names paths on Windows), and with it the entries that KORAX_KLAYOUT_LIST holds (words
// apart by blanks, "interrupted" as a script notes Ctrl-C). A run to its end notes "done" in
// that file, as the scripts do. clear.rb, which the starter runs after a run that never began,
// it plays whatever KORAX_KLAYOUT_STATUS says: it removes what the script of the adapter that
// the variable adapter names would have written; where the file that KORAX_KLAYOUT_CLEAR_CTRLC
// names is there, it removes that file instead and ends as Ctrl-C ends KLayout.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The script of -r and the variables of the -rd NAME=VALUE words.
struct request {
  std::string script;
  std::map<std::string, std::string, std::less<>> variables;

  std::string variable(std::string_view name) const {
    auto found = variables.find(name);
    return found != variables.end() ? found->second : "";
  }
};

request parse(const std::vector<std::string>& words) {
  request asked;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] == "-r") asked.script = words[++i];
    if (words[i] == "-rd") {
      const std::string& assignment = words[++i];
      std::size_t equals = assignment.find('=');
      asked.variables[assignment.substr(0, equals)] =
          equals == std::string::npos ? "" : assignment.substr(equals + 1);
    }
  }
  return asked;
}

std::string lowercase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool endswith(const std::string& text, std::string_view ending) {
  return text.size() >= ending.size() &&
         lowercase(text.substr(text.size() - ending.size())) == ending;
}

// The script's file name, whatever folder the starter gives it from.
std::string scriptname(const std::string& path) {
  std::size_t slash = path.find_last_of("\\/");
  return lowercase(slash == std::string::npos ? path : path.substr(slash + 1));
}

// The extraction that a run file's .ext line names, without its extension.
std::string extractionname(const std::string& runfile) {
  std::ifstream in(runfile);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lowercase(line.substr(0, 5)) == ".ext ") {
      std::string name = line.substr(5);
      return endswith(name, ".ext") ? name.substr(0, name.size() - 4) : name;
    }
  }
  return "";
}

struct result {
  std::string path;
  std::string text;
};

// What the adapter script would write in the current folder; nullopt for a script it does not
// know or words that name no result.
std::optional<std::vector<result>> resultsof(const std::string& script, const request& asked) {
  const std::string rules = asked.variable("arg1"), layout = asked.variable("arg2"),
                    third = asked.variable("arg3");
  if (script == "drcaa.rb") {
    std::string report = endswith(third, ".lyrdb") ? third : third + ".lyrdb";
    return std::vector<result>{
        {report, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<report-database>\n <description>" +
                     rules + " on " + layout +
                     "</description>\n <categories/>\n <cells/>\n <items/>\n</report-database>\n"}};
  }
  if (script == "nle.rb")
    return std::vector<result>{
        {third + ".ext", ".SUBCKT " + layout + " IN 0\n.ENDS " + layout + "\n"},
        {third + ".l2n", "#%l2n-klayout\n"}};
  if (script == "lvs.rb") {
    std::string extraction = extractionname(third);
    if (extraction.empty()) return std::nullopt;
    return std::vector<result>{{extraction + ".lvsdb", "#%lvsdb-klayout\n"}};
  }
  if (script == "makesample.rb") {
    std::string folder = asked.variable("dir");
    if (folder.empty()) folder = rules;
    return std::vector<result>{{folder + "\\711xx.gds", "stand-in layout 711XX\n"},
                               {folder + "\\711xxbad.gds", "stand-in layout 711XXBAD\n"}};
  }
  return std::nullopt;
}

bool put(const std::string& path, std::string_view text, std::vector<std::string>& written) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) return false;
  written.push_back(path);
  return true;
}

// Writes what the adapter script would have written in the current folder; false for a script
// it does not know or a file it cannot write.
bool writeresults(const request& asked, std::vector<std::string>& written) {
  std::optional<std::vector<result>> results = resultsof(scriptname(asked.script), asked);
  if (!results) return false;
  return std::all_of(results->begin(), results->end(),
                     [&](const result& each) { return put(each.path, each.text, written); });
}

// clear.rb, which removes the results that the adapter (the variable adapter) would write.
bool clearresults(const request& asked) {
  std::optional<std::vector<result>> results =
      resultsof(lowercase(asked.variable("adapter")) + ".rb", asked);
  if (!results) return false;
  for (const result& each : *results) {
    std::error_code ignored;
    std::filesystem::remove(each.path, ignored);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (const char* calls = std::getenv("KORAX_KLAYOUT_CALLS")) {
    std::ofstream record(calls, std::ios::app | std::ios::binary);
    for (std::size_t i = 0; i < words.size(); ++i) record << (i ? " [" : "[") << words[i] << "]";
    record << "\n";
  }
  request asked = parse(words);
  if (scriptname(asked.script) == "clear.rb") {
    const char* ctrlc = std::getenv("KORAX_KLAYOUT_CLEAR_CTRLC");
    std::error_code none;
    if (ctrlc && std::filesystem::remove(ctrlc, none)) return -1073741510;  // STATUS_CONTROL_C_EXIT
    return clearresults(asked) ? 0 : 1;
  }
  if (const char* status = std::getenv("KORAX_KLAYOUT_STATUS")) {
    std::string unfinished = std::filesystem::current_path().string() + "\\.result.tmp";
    std::vector<std::string> written;
    put(unfinished, "half a result\n", written);
    for (char& c : unfinished)
      if (c == '\\') c = '/';
    std::ofstream list(asked.variable("temps"), std::ios::app);
    list << "temp " << unfinished << "\n";
    if (const char* entries = std::getenv("KORAX_KLAYOUT_LIST")) {
      std::string words = entries;
      for (std::size_t at = 0, blank; at < words.size(); at = blank + 1) {
        blank = std::min(words.find(' ', at), words.size());
        if (blank > at) list << words.substr(at, blank - at) << "\n";
      }
    }
    return std::atoi(status);
  }
  std::vector<std::string> written;
  if (!writeresults(asked, written)) {
    std::cerr << "KLayout stand-in: cannot play " << asked.script << "\n";
    return 2;
  }
  std::cout << "KLayout stand-in: " << scriptname(asked.script) << " wrote";
  for (const auto& file : written) std::cout << " " << file;
  std::cout << std::endl;
  // The scripts' ordinary end, as they note it for the starter.
  std::ofstream(asked.variable("temps"), std::ios::app) << "done\n";
  return 0;
}
