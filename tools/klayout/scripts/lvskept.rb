# lvs without KLayout's start-up, for the verdict that NLE kept of this very comparison. Under
# plain Ruby it decides first, reading only the project's files, the kept file and the inputs
# its key names (kept.rb): a kept run that serves is shown, its results written and put in place
# as KLayout's runs put theirs (under temporary names on the starter's list, synced, renamed; a
# signal cuts the run short and leaves no result, ../RUNS.md); any other case hands the run over
# untouched (status 3), and the starter runs lvs in KLayout. A second comparison by netgen that
# control.lvs asks for is NLE's where the kept run holds it and netgen's inputs and version are
# the same, else made here afresh, as lvs in KLayout does on a kept run. The starter runs this
# first where Ruby is installed.
# Run: ruby lvskept.rb LIST CONTROL SCHEMATIC RUNFILE   (LIST: the starter's list of the run)
require "fileutils"

$temps = ARGV.shift
words = ARGV
HAND_OVER = 3
asked = nil
# The KLayout asked for its version is ended and collected first, so that nothing of this run is
# left for the starter to find once KLayout runs lvs.
hand_over = lambda do
  if asked && !asked.closed?
    begin
      Process.kill("KILL", asked.pid)
    rescue SystemCallError
      nil
    end
    asked.close
  end
  exit HAND_OVER
end

# What gives the version that KLayout's own Ruby would report, for the key: the kept run's own
# where the KLayout that the starter would run is the very installation that NLE ran in
# (kept.rb), else KLayout's answer, asked at once and read once the other inputs are found the
# same, so that KLayout answers while they are read.
version = lambda do |header|
  kept = header["key"]["KLayout"]
  next -> { kept } if Korax::Kept.same_installation?(header["installation"])
  asked = IO.popen(["klayout", "-v"], err: File::NULL)
  lambda do
    answer = asked.read.to_s.strip
    asked.close
    raise "no KLayout version" unless $?.success? && answer.start_with?("KLayout ")
    answer
  end
end

scripts = File.dirname(File.expand_path(__FILE__))
# netgen's comparison, of the extraction the kept run is bound to and the schematic and setup
# file as they are, taken from the kept run or made while KLayout answers for its version.
# Where it cannot be made, lvs in KLayout says why.
job = nil
netgen = nil
start_netgen = lambda do |header, names, control, schematic, parts|
  next unless control.netgen
  require_relative "comparison"
  require_relative "lvspage"
  job = Korax::Run.new(control, schematic, names.run, names.extraction, names.layout, names.layout_name, names.lvsdb)
  job.netgen_extraction = names.extraction
  Korax.netgen_inputs(job)
  netgen = Korax.netgen_comparison(job, *header["tops"], kept: parts)
end
served = begin
  require_relative "outputs"
  require_relative "results"
  require_relative "verdict"
  Korax::Kept.serving(words, File.join(scripts, "..", "decks"), version, meanwhile: start_netgen)
rescue StandardError, ScriptError
  nil
end
# netgen ended before anything else, so that no run of it outlasts this one.
second = begin
  netgen&.result
rescue StandardError
  hand_over.call
end
hand_over.call unless served
header, parts, names = served

$stdout.sync = true
begin
  lvsdb, log, page = names.finals
  results = Korax::Results.new("lvs", Korax.lvs_outputs(names, words[1]))
  Korax::Kept.restore(results, lvsdb, parts)
  logged = second ? parts["log"] + Korax.tidied(second.report.b) : parts["log"]
  File.binwrite(results.temporary(log), logged) unless logged.empty?
  before, after = header["screen"]
  if second
    job.results = results
    Korax::Pages.second_comparison(job, header["matched"], second)
    after = Korax.verdict_lines(job, header["matched"], header["counts"], header["tops"], second,
                                written: true, log: logged.empty? ? nil : log)
  end
  before.each { |line| puts line }
  [lvsdb, Korax::Pages.folder_path(page), page, log].each { |result| results.commit(result) }
  after.each { |line| puts line }
  results.done
rescue StandardError
  # What lvs could not do here (the disk, the screen) it does again in KLayout, and says there;
  # the starter removes what this run listed.
  hand_over.call
end
exit(Korax::Verdict.together(header["matched"], second) ? 0 : 1)
