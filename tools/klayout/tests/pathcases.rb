# The cases of the adapters' path handling: how Paths takes a name apart on each host, and the
# lookups of common.rb (find, output_path, shown) on real folders, names with blanks among them.
# Prints one line per failed case and ends with status 1 when any failed.
# Run: klayout -b -r pathcases.rb -rd scripts=SCRIPTS_DIR -rd scratch=EMPTY_DIR
require "fileutils"
load File.join($scripts, "common.rb")

$failed = 0
def check(what, got, expected)
  return if got == expected
  puts "FAIL: #{what}: #{got.inspect}, expected #{expected.inspect}"
  $failed += 1
end

def on(windows)
  Korax::Paths.windows = windows
  yield
ensure
  Korax::Paths.windows = nil
end

# [host is Windows, name, folder it is relative to, the path it leads to]
[
  [false, "SIM\\AMP.NET", "/p", "/p/SIM/AMP.NET"],
  [false, "a//b\\\\c", "/p", "/p/a/b/c"],
  [false, "C:\\TOOLS\\X", "/p", "/TOOLS/X"],       # the drive C: is the root
  [false, "c:/tools/x", "/p", "/tools/x"],
  [false, "\\TOOLS\\X", "/p", "/TOOLS/X"],
  [false, "C:X", "/p", "/p/C:X"],                  # no separator after it: no drive
  [true, "SIM\\AMP.NET", "C:/Users/First Last/p", "C:/Users/First Last/p/SIM/AMP.NET"],
  [true, "D:\\Kit\\deck.lvs", "C:/p", "D:/Kit/deck.lvs"],
  [true, "d:/kit/x", "C:/p", "d:/kit/x"],
  [true, "\\TOOLS\\X", "D:/work/p", "D:/TOOLS/X"],  # the root of the current folder's drive
  [true, "\\\\server\\share\\kit\\x.lvs", "C:/p", "//server/share/kit/x.lvs"],
  [true, "\\x", "//srv/sh/p", "//srv/sh/x"],
  [true, "c:sub\\x", "C:/p", "C:/p/sub/x"],       # relative to the drive's current folder
  [true, "D:sub\\x", "C:/p", "D:/sub/x"],
  [true, "..\\up", "C:/p", "C:/p/../up"],
].each do |windows, name, dir, expected|
  on(windows) { check("#{windows ? "Windows" : "Linux"} #{name} in #{dir}", Korax::Paths.resolve(dir, name), expected) }
end

on(true) do
  check("Windows native", Korax::Paths.native("C:/Users/First Last/x.gds"), "C:\\Users\\First Last\\x.gds")
  check("Windows same folder in another case", Korax::Paths.same_folder?("C:/Users/A", "c:\\users\\a\\"), true)
  check("Windows other folder", Korax::Paths.same_folder?("C:/Users/A", "C:/Users/B"), false)
  check("Windows shown outside", Korax.shown("/elsewhere/711XX.gds"), "\\elsewhere\\711XX.gds")
end
# The viewer's line, to be pasted at the host's prompt: on Windows the KLayout that ran the
# adapter, each word with a blank or a character of cmd's own in double quotes.
[
  [false, nil, ["711xx.gds", "-m", "err.lyrdb"], "klayout 711xx.gds -m err.lyrdb"],
  [false, nil, ["my lay.gds", "-mn", "d$(touch X).lvsdb"], "klayout 'my lay.gds' -mn 'd$(touch X).lvsdb'"],
  [true, "C:/Program Files/KLayout/klayout_app.exe", ["711xx.gds", "-m", "err.lyrdb"],
   "\"C:\\Program Files\\KLayout\\klayout_app.exe\" 711xx.gds -m err.lyrdb"],
  [true, "D:\\KLayout\\klayout_app.exe", ["my lay.gds", "-mn", "a&b(1).lvsdb"],
   "D:\\KLayout\\klayout_app.exe \"my lay.gds\" -mn \"a&b(1).lvsdb\""],
  [true, nil, ["C:\\p q\\711xx.gds", "-m", "err.lyrdb"], "klayout_app.exe \"C:\\p q\\711xx.gds\" -m err.lyrdb"],
].each do |windows, klayout, words, expected|
  $klayout = klayout
  on(windows) { check("#{windows ? "Windows" : "Linux"} viewer line of #{words.inspect}", Korax.viewer_line(*words), expected) }
ensure
  $klayout = nil
end

on(false) do
  check("Linux native", Korax::Paths.native("/a b/x.gds"), "/a b/x.gds")
  check("Linux folders differ in case", Korax::Paths.same_folder?("/a", "/A"), false)
end

# The lookups on a project under a folder with blanks, as C:\Users\First Last\... is.
project = File.join($scratch, "First Last", "My Project")
FileUtils.mkdir_p(File.join(project, "sim"))
File.write(File.join(project, "sim", "Amp.net"), "* amp\n")
File.write(File.join(project, "711xx.gds"), "")
dos_project = "C:" + project.tr("/", "\\")
[false, true].each do |windows|
  on(windows) do
    host = windows ? "Windows" : "Linux"
    check("#{host} find in any case", Korax.find(project, "SIM\\AMP.NET"), File.join(project, "sim", "Amp.net"))
    check("#{host} find with forward slashes", Korax.find(project, "sim/amp.NET"), File.join(project, "sim", "Amp.net"))
    check("#{host} find nothing", Korax.find(project, "sim\\none.net"), nil)
    check("#{host} find a folder is no file", Korax.find(project, "SIM"), nil)
    check("#{host} find empty", Korax.find(project, ""), nil)
    check("#{host} output replaces its twin", Korax.output_path(project, "711XX.GDS"), File.join(project, "711xx.gds"))
    check("#{host} output as named", Korax.output_path(project, "sim\\Err.lyrdb"), File.join(project, "sim", "Err.lyrdb"))
  end
end
# On Windows every spelling of a name exists, as the file system ignores case (played here by a
# File.exist? that does so): the entry is still found under its own name, as on Linux.
module CaseBlindFiles
  def exist?(path)
    super || (File.directory?(File.dirname(path)) &&
              Dir.children(File.dirname(path)).any? { |entry| entry.casecmp?(File.basename(path)) })
  end
end
File.singleton_class.prepend(CaseBlindFiles)
on(true) do
  check("Windows find gives the entry's name", Korax.find(project, "SIM\\AMP.NET"), File.join(project, "sim", "Amp.net"))
  check("Windows output replaces its twin", Korax.output_path(project, "711XX.GDS"), File.join(project, "711xx.gds"))
end
module CaseBlindFiles
  remove_method :exist?
end

# On Linux a DOS name with the drive C: reaches the project through the root.
on(false) do
  check("Linux find by the drive", Korax.find("/", "#{dos_project}\\SIM\\AMP.NET"), File.join(project, "sim", "Amp.net"))
  check("Linux output by the drive", Korax.output_path($scratch, "#{dos_project}\\NEW.ext"), File.join(project, "NEW.ext"))
end
Dir.chdir(project) do
  check("shown in the current folder", Korax.shown(File.join(project, "711xx.gds")), "711xx.gds")
  check("shown in a folder below it", Korax.shown(File.join(project, "sim", "Amp.net")), "sim/Amp.net")
  check("shown outside it", Korax.shown(File.join($scratch, "First Last", "x.gds")), File.join($scratch, "First Last", "x.gds"))
end

puts "#{$failed} path case(s) failed" if $failed > 0
exit($failed > 0 ? 1 : 0)
