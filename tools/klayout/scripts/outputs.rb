# What each adapter reads and what it writes, as its command-line words name them, known
# before anything runs and without KLayout: the adapter puts its results under these names, and
# a starter whose run ended before the adapter got as far as removing an earlier run's results
# has them removed by clear.rb under the same names (../RUNS.md).
require_relative "project"
require_relative "kept"
require_relative "pages"

module Korax
  # inputs: what the run reads, [what, path] (path nil for one not there), which no result may
  # replace; finals: the results; pages: those of the results that are pages, each with the
  # folder of its pictures beside it.
  Outputs = Struct.new(:inputs, :finals, :pages)

  DrcaaNames = Struct.new(:layout, :deck, :layout_file, :report, :log, :page) do
    def outputs
      Outputs.new([["layout", layout], ["rule deck", deck]], [report, log, page], [page])
    end
  end

  def self.drcaa_names(adapter_decks, rules, layout_name, report_name)
    # Always a .lyrdb file, so that no name given here can make the report take another file's place.
    report_name += ".lyrdb" unless report_name.downcase.end_with?(".lyrdb")
    report = output_path(Dir.pwd, report_name)
    DrcaaNames.new(*deck_inputs(adapter_decks, rules, layout_name), report, "#{report}.log", Pages.page_path(report))
  end

  NleNames = Struct.new(:layout, :deck, :layout_file, :target, :shapes, :log, :kept) do
    def outputs
      Outputs.new([["layout", layout], ["rule deck", deck]], [target, shapes, log, kept], [])
    end
  end

  def self.nle_names(adapter_decks, rules, layout_name, output_name)
    # Always OUTPUT.ext, whatever OUTPUT ends in: the name that the LVS run file gives the extraction.
    target = output_path(Dir.pwd, "#{output_name}.ext")
    # The same extraction with its shapes, for lvs's results database and the netlist browser.
    shapes = output_path(Dir.pwd, "#{output_name}.l2n")
    NleNames.new(*deck_inputs(adapter_decks, rules, layout_name), target, shapes, "#{target}.log",
                 output_path(Dir.pwd, Kept.path("#{output_name}.ext")))
  end

  def self.lvs_outputs(names, schematic_name)
    Outputs.new(names.inputs(schematic_name), names.finals, [Pages.page_path(names.lvsdb)])
  end

  # The outputs of the adapter (DRCAA, NLE, lvs) given the words of its command line.
  def self.outputs_of(adapter, adapter_decks, words)
    case adapter
    when "DRCAA" then drcaa_names(adapter_decks, *words).outputs
    when "NLE" then nle_names(adapter_decks, *words).outputs
    when "lvs" then lvs_outputs(lvs_names(*words), words[1])
    else raise ArgumentError, "no adapter #{adapter}"
    end
  end

  # What a deck run starts from: the layout <name>.gds and the deck <rules>.rul, looked up
  # before the results are cleared, so that no result is written over either; nil for a
  # missing one, which the caller refuses after the clearing.
  def self.deck_inputs(adapter_decks, rules, layout_name)
    layout_file = with_extension(layout_name, ".gds")
    [find(Dir.pwd, layout_file), deck_path(adapter_decks, rules), layout_file]
  end
end
