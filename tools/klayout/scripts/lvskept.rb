# lvs without KLayout's start-up, for the verdict that NLE kept of this very comparison: the lvs
# adapter run under plain Ruby, which holds back all it would show until the kept verdict has
# been taken. Wherever it would need KLayout (no kept run, inputs changed, a screen of another
# width, any error) it hands over to the starter as if it had not begun: nothing shown, no file
# of its own left, the screen and error output as they were. bin/lvs starts it where Ruby is
# installed.
# Run: ruby lvskept.rb STARTER NAME SCRIPT USAGE COUNT WORDS...   (the starter's command line)
require "fileutils"
require "tempfile"

starter = ARGV.dup
words = ARGV.drop(5)
scripts = File.dirname(File.expand_path(__FILE__))
held = temps = nil
hand_over = lambda do
  [held, temps].compact.each(&:close!)
  exec(*starter)
end
hand_over.call unless words.size == 3

# The version that KLayout's own Ruby would report, from the installed KLayout: asked at once,
# and read when the kept run's inputs are compared, so that KLayout starts while they are read.
asked = begin
  IO.popen(["klayout", "-v"], err: File::NULL)
rescue SystemCallError
  hand_over.call
end
known = nil
version = lambda do
  known ||= begin
    answer = asked.read.to_s.strip
    asked.close
    raise "no KLayout version" unless $?.success? && answer.start_with?("KLayout ")
    answer
  end
end
module RBA
  Application = Struct.new(:version)
end
RBA::Application.define_singleton_method(:instance) { RBA::Application.new(version.call) }

screen = $stdout.dup
errors = $stderr.dup
held = Tempfile.new("korax-lvs-screen")
temps = Tempfile.new("korax-lvs-temps")
$stdout.reopen(held.path, "w")
$stderr.reopen(File::NULL, "w")

# The adapter's unfinished files, as the starter removes them ("temp PATH" on its list), and
# when a signal cut the run short its results as well ("result PATH").
clear = lambda do |cut = false|
  File.readlines(temps.path, chomp: true).each do |entry|
    kind, file = entry.split(" ", 2)
    FileUtils.rm_rf(file) if kind == "temp" || (cut && kind == "result")
  end
  $stdout.reopen(screen)
  $stderr.reopen(errors)
end

$arg1, $arg2, $arg3 = words
$decks = File.join(scripts, "..", "decks")
$temps = temps.path
$0 = File.join(scripts, "lvs.rb")
status = begin
  load $0
  nil
rescue SystemExit => e
  e.status
rescue SignalException => e
  clear.call(true)
  warn "lvs: interrupted; no result written"
  raise
rescue Exception # anything else is for KLayout to do
  nil
end
clear.call
hand_over.call unless [0, 1].include?(status) && Korax::Reuse.taken?
screen.write(File.binread(held.path))
held.close!
temps.close!
exit status
