# One run of a kit's LVS deck for both NLE and lvs. When control.lvs names the deck that NLE is
# given, and the schematic that lvs will compare is already in the project, NLE runs the deck
# whole: it writes the extraction as it stands before the comparison, and keeps the comparison
# (the results database, the log, the verdict, the page) in OUTPUT.ext.kept beside it. lvs
# shows that verdict instead of running the deck again, but only while every input of the run is
# as it was: the kept run is bound (kept.rb) to everything the run of the deck read, and a run
# that read what cannot be bound is not kept.
require_relative "kept"
require_relative "reads"

module Korax
  module Reuse
    CONTROL = "control.lvs"
    # The line of lvs that shows a kept verdict.
    TAKEN = "lvs: the verdict of the run of step 3 (NLE), inputs unchanged"
    NO_READS = Reads.new.to_h.freeze

    # NLE's run for lvs, or nil (with one line saying why, when control.lvs names this deck)
    # where lvs will have to run the deck itself. layout_digest: the layout's, as NLE's
    # extraction names it.
    def self.plan(deck, layout, layout_name, output_name, target, results, layout_digest)
      control_path = Korax.find(Dir.pwd, CONTROL) or return nil
      control = begin
        Korax.read_control(control_path)
      rescue Stop
        return nil
      end
      named = control.deck && Korax.deck_path($decks, control.deck)
      return nil unless named && File.identical?(named, deck)
      schematic_name = control.schematic || "#{layout_name}.net"
      schematic = Korax.lvs_schematic(control, schematic_name)
      unless schematic
        Korax.say "NLE: no schematic #{schematic_name} yet: extraction only, lvs will run the deck again"
        return nil
      end
      lvsdb = Korax.output_path(Dir.pwd, "#{output_name}.lvsdb")
      copy = results.temporary(File.join(File.dirname(lvsdb), "#{File.basename(output_name)}.schematic.cir"))
      job = Run.new(control, schematic, nil, target, layout, output_name, lvsdb, results, copy)
      begin
        reference = Korax.read_netlist(Korax.schematic_copy(schematic, copy), Korax.shown(schematic))
        Korax.circuit_named(reference, control.subcircuit) or
          Korax.stop("the schematic #{Korax.shown(schematic)} holds no subcircuit #{control.subcircuit}")
      rescue Stop => e
        Korax.say "NLE: extraction only, lvs will compare (#{e.message})"
        return nil
      end
      KeptRun.new(job, deck, "#{output_name}.ext", layout_digest)
    end

    # The deck run by NLE with its comparison.
    class KeptRun
      def initialize(job, deck, extraction, layout_digest)
        @job = job
        @deck = deck
        @extraction = extraction
        @layout_digest = layout_digest
        @report = job.results.temporary(job.lvsdb)
        $schematic = job.copy
        $report = @report
      end

      # The schematic compared, as the project holds it (the deck reads a copy of it).
      def schematic
        @job.schematic
      end

      # The engine for the deck. The extraction is taken before the comparison begins, so that
      # NLE's extraction is the deck's, not what aligning it with the schematic made of it;
      # write_shapes is called with the engine then.
      def engine(description, log, write_shapes)
        @log = log
        globals = Kept.option_globals(Kept.roles(@job.layout, @job.copy, @report, @job.results.temporary(log)))
        @run = Kept::Run.new(layout: @job.layout, schematic: @job.schematic, control: @job.control.path,
                             deck: @deck, extraction: @extraction, globals: globals,
                             klayout: RBA::Application.instance.version)
        # Taken before the run, so that a file changed while the deck runs voids the run; the
        # layout by the digest that the extraction names.
        @before = Kept.key(@run, NO_READS, Kept.layout_entry(@job.layout) => @layout_digest)
        @reads = Reads.new(bound: [@job.layout])
        Korax.lvs_engine(description, before_compare: lambda { |engine|
          @extracted = engine.extracted_netlist&.dup
          write_shapes.call(engine)
          begin
            @tops = Korax.pair_with_schematic(@job, @deck, engine)
          rescue Stop
            @tops = nil # lvs runs afresh and says why
          end
        })
      end

      # The deck run on the engine, what it reads noted for the key.
      def run_deck(engine)
        Reads.during(@reads) { Korax.run_deck(engine, @deck) }
      end

      # The extraction as it was taken before the comparison, with the top circuit's pins as the
      # deck has made them by its end; nil when the deck never came to its comparison.
      def extraction(engine)
        @extracted && Korax.take_top_pins(@extracted, engine.netlist)
      end

      # Before the engine finishes: the comparison's database where the deck reports none itself,
      # and the verdict as lvs shows it.
      def report(engine)
        @matched = engine.korax_compared
        return if @tops.nil? || @matched.nil?
        engine.lvs_data.write(@report) unless engine.korax_reported
        circuits = Korax.database_comparison(engine.lvs_data, @matched, written: engine.korax_reported ? nil : @report,
                                                                  results: @job.results, beside: @job.lvsdb)
        @verdict = Korax.deck_verdict(@job, [engine.netlist, engine.schematic], circuits).map { |line| "#{line}\n" }.join
        @verdict = nil unless @verdict.dup.force_encoding(Encoding::UTF_8).valid_encoding? # lvs words it afresh
        @counts = Verdict.counts(circuits)
        @details = page_details(engine, circuits)
      end

      # After the engine has finished: the comparison kept at kept for lvs, with its page; false
      # when the deck compared nothing that lvs could show, or read what the key cannot hold.
      def keep(kept)
        return false if @tops.nil? || @matched.nil? || !File.file?(@report)
        why = @reads.unbound and
          return Korax.say("NLE: the comparison is not kept, lvs will run the deck again: the deck's run #{why}")
        key = Kept.key(@run, @reads.to_h, @before.merge(@reads.known,
                                                        "extraction" => Kept.digest(@job.results.temporary(@job.extraction))))
        Korax.session.log.flush
        log = Korax.tidied(Korax.with_hand_line(File.binread(@job.results.temporary(@log))))
        parts = { "database" => File.binread(@report), "log" => log }
        parts.merge!(page)
        parts.merge!(netgen_parts)
        header = {
          "key" => key, "reads" => @reads.to_h, "lvsdb" => @job.lvsdb, "matched" => @matched ? true : false,
          "tops" => @tops, "verdict" => @verdict, "counts" => @counts, "shown on" => Korax.screen_columns,
          "screen" => screen(log), "installation" => Kept.installation
        }
        bytes = begin
          Kept.bytes(header, parts)
        rescue JSON::GeneratorError # a name that is not text in any encoding the header can hold
          return Korax.say("NLE: the comparison is not kept, lvs will run the deck again: a file name is not UTF-8")
        end
        temp = @job.results.temporary(kept)
        Korax.on_disk(Korax.shown(kept)) { File.binwrite(temp, bytes) }
        @job.results.commit(kept)
      ensure
        netgen_parts # netgen ended and its folder gone, whether its comparison is kept or not
      end

      # Once the extraction is written: netgen's comparison of it, when control.lvs asks for one
      # and the deck compared, started so that it runs while the engine ends and the page is
      # drawn. Where it cannot be made here, lvs makes it, and says why.
      def start_netgen
        return unless @job.control.netgen && @tops && !@matched.nil?
        Korax.netgen_inputs(@job)
        @job.netgen_extraction = @job.results.temporary(@job.extraction)
        @netgen = Korax.netgen_comparison(@job, *@tops)
      rescue Stop, Netgen::Failed
        @netgen = nil
      end

      # The parts that keep netgen's comparison, when it ended with a report; netgen waited for
      # once.
      def netgen_parts
        @netgen_parts ||= @netgen ? Netgen.kept_parts(@netgen.result) : {}
      rescue Netgen::Failed
        @netgen_parts = {}
      end

      # The lines of lvs that show this run's verdict, for lvs under plain Ruby: those before its
      # results are put in place, and those after; nil where lvs words the verdict afresh.
      def screen(log)
        return nil unless @verdict
        [[Korax.deck_comparison_line(@job, @deck), TAKEN, *@verdict.to_s.lines.map(&:chomp),
          Korax.stage_line("#{Korax.shown(Pages.page_path(@job.lvsdb))} drawn", 0.0)],
         Korax.lvs_closing_lines(@job, @matched, @counts, @tops, written: true,
                                 log: log.empty? ? nil : "#{@job.lvsdb}.log")]
      end

      # The page's tables and picture while the engine has the comparison; nil when they cannot
      # be drawn here (lvs then draws the page itself).
      def page_details(engine, circuits)
        Pages.lvs_details(@job, circuits, engine.lvs_data, matched: @matched)
      rescue StandardError => e
        Korax.session.log.line "NLE: the page of the comparison is left to lvs (#{Korax.first_line(e)})"
        nil
      end

      # The page of the comparison as lvs draws it, and its pictures, by their names beside the
      # results; none when it cannot be drawn here.
      def page
        return {} unless @details
        files = Pages.lvs_files(@job)
        Pages.lvs(files, @job, @details, matched: @matched, summary: @counts, tops: @tops)
        page = Pages.page_path(@job.lvsdb)
        folder = @job.results.temporary(Pages.folder_path(page))
        pictures = Dir.exist?(folder) ? Dir.children(folder).sort : []
        { "page" => File.binread(@job.results.temporary(page)) }.merge(
          pictures.to_h { |name| ["picture #{name}", File.binread(File.join(folder, name))] }
        )
      rescue StandardError => e
        Korax.session.log.line "NLE: the page of the comparison is left to lvs (#{Korax.first_line(e)})"
        {}
      end
    end

    # For lvs with the deck that NLE ran: the verdict of that run when its inputs are unchanged
    # (what compare_with_deck returns, its database and log in place), else nil. A kept file that
    # does not read back whole is left aside with one line.
    def self.kept_verdict(job, deck)
      extraction = Korax.extraction_from_runfile(job.run)
      path = Korax.find(Dir.pwd, Kept.path(extraction)) or return nil
      header, parts = Kept.read(path)
      return Korax.say(damaged(path)) unless header
      report = job.results.temporary(job.lvsdb)
      log_file = "#{job.lvsdb}.log"
      globals = Kept.option_globals(Kept.roles(job.layout, job.copy, report, job.results.temporary(log_file)))
      run = Kept::Run.new(layout: job.layout, schematic: job.schematic, control: job.control.path, deck: deck,
                          extraction: extraction, globals: globals, klayout: RBA::Application.instance.version)
      return nil unless Kept.key(run, header["reads"]) == header["key"]

      Korax.log_to(job.results, log_file)
      Korax.session.log.write(parts["log"])
      @page_restored = Kept.restore(job.results, job.lvsdb, parts)
      @kept_parts = parts
      Korax.say TAKEN
      counts = verdict(header, job, report)
      details = page_details(job, report, header["matched"]) unless page_restored?
      [header["matched"], counts, *header["tops"], details]
    end

    def self.damaged(path)
      "lvs: #{Korax.shown(path)} is not a kept run written whole by NLE; the deck runs again"
    end

    # The page's tables and picture from the kept database, where NLE kept no page.
    def self.page_details(job, database, matched)
      results = RBA::LayoutVsSchematic.new
      results.read(database)
      Pages.lvs_details(job, Korax.database_comparison(results, matched, written: database), results, matched: matched)
    end

    # Whether lvs has the kept page, and is not to draw its own.
    def self.page_restored?
      @page_restored
    end

    # The parts of the kept run that lvs shows, nil where it runs the deck: netgen's comparison
    # kept among them serves where its inputs are the same.
    def self.kept_parts
      @kept_parts
    end

    # The verdict of the kept run on the screen (with the tolerances it used), as NLE had it
    # ready when the screen is as wide as it was then, else from its database. Returns the
    # summary's counts.
    def self.verdict(header, job, database)
      if header["shown on"] == Korax.screen_columns && header["verdict"].is_a?(String)
        header["verdict"].each_line { |line| Korax.say(line.chomp) }
        return header["counts"]
      end
      results = RBA::LayoutVsSchematic.new
      results.read(database)
      circuits = Korax.database_comparison(results, header["matched"], written: database)
      Korax.deck_verdict(job, [results.netlist, results.reference], circuits).each { |line| Korax.say(line) }
      Verdict.counts(circuits)
    end
  end
end
