# Removes the results of an earlier run under the names that a run of the adapter writes, for a
# run that ended before the adapter removed them itself: KLayout failed or was ended while it
# started, before its script began (../RUNS.md). Left in place, lvs would take an earlier
# extraction for the one this run did not make. The starters run it after such a run, under
# plain Ruby where it is installed (KLayout may be what failed) or else in KLayout:
#   ruby clear.rb ADAPTER DECKS WORDS...
#   klayout -b -r clear.rb -rd adapter=ADAPTER -rd decks=DECKS -rd arg1=WORD ...
# It removes what the adapter removes when it begins and never one of the files the run reads;
# it says nothing, for the starter says how the run ended. Status 0 when nothing of the earlier
# run is left, 1 when something is (an input in the way, a folder of pictures that holds the
# user's files, a disk that refuses).
require_relative "outputs"
require_relative "results"

adapter, decks, *words = $adapter ? [$adapter, $decks, $arg1, $arg2, $arg3] : ARGV
begin
  Korax::Results.remove_earlier(adapter, Korax.outputs_of(adapter, decks, words.map(&:to_s)))
rescue Korax::Stop
  exit 1
end
