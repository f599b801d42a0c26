# lvs without KLayout's start-up, for the verdict that NLE kept of this very comparison. Under
# plain Ruby it decides first, reading only the project's files, the kept file and the inputs
# its key names (kept.rb): a kept run that serves is shown, its results written and put in place
# as the starter's runs put theirs (under temporary names on a list, synced, renamed; a signal
# cuts the run short and leaves no result); any other case hands over to the starter untouched,
# which runs lvs in KLayout. bin/lvs starts it where Ruby is installed.
# Run: ruby lvskept.rb STARTER NAME SCRIPT USAGE COUNT WORDS...   (the starter's command line)
require "tempfile"

starter = ARGV.dup
words = ARGV.drop(5)
hand_over = -> { exec(*starter) }
hand_over.call unless words.size == 3

# The version that KLayout's own Ruby would report, from the installed KLayout: asked at once,
# and read when the key is compared, so that KLayout answers while the inputs are read.
asked = begin
  IO.popen(["klayout", "-v"], err: File::NULL)
rescue SystemCallError
  hand_over.call
end
version = lambda do
  answer = asked.read.to_s.strip
  asked.close
  raise "no KLayout version" unless $?.success? && answer.start_with?("KLayout ")
  answer
end

scripts = File.dirname(File.expand_path(__FILE__))
# The run's list as the starter keeps it: its unfinished files ("temp PATH") and the results put
# in place ("result PATH"), removed when the run is cut short.
list = nil
clear = lambda do
  next unless list
  File.readlines(list.path, chomp: true).each { |entry| FileUtils.rm_rf(entry.split(" ", 2)[1]) }
  list.close!
end
begin
  served = begin
    require_relative "kept"
    require_relative "results"
    Korax::Kept.serving(words, File.join(scripts, "..", "decks"), version)
  rescue StandardError, ScriptError
    nil
  end
  hand_over.call unless served
  header, parts, names = served

  list = Tempfile.new("korax-lvs-temps")
  $temps = list.path
  $stdout.sync = true
  begin
    lvsdb, log, page = names.finals
    results = Korax::Results.new("lvs", names.inputs(words[1]), names.finals)
    Korax::Pages.clear_pictures(page)
    Korax::Kept.restore(results, lvsdb, parts)
    File.binwrite(results.temporary(log), parts["log"]) unless parts["log"].empty?
    before, after = header["screen"]
    before.each { |line| puts line }
    [lvsdb, Korax::Pages.folder_path(page), page, log].each { |result| results.commit(result) }
    after.each { |line| puts line }
  rescue StandardError
    # What lvs could not do here (the disk, the screen) it does again in KLayout, and says there.
    clear.call
    hand_over.call
  end
rescue SignalException
  clear.call
  warn "lvs: interrupted; no result written"
  raise
end
list.close!
exit(header["matched"] ? 0 : 1)
