# One run of a kit's LVS deck for both NLE and lvs. When control.lvs names the deck that NLE is
# given, and the schematic that lvs will compare is already in the project, NLE runs the deck
# whole: it writes the extraction as it stands before the comparison, and keeps the comparison
# (the results database, the log, the verdict, the page) in OUTPUT.ext.kept beside it. lvs
# shows that verdict instead of running the deck again, but only while every input of the run is
# as it was: the kept run is bound to the contents of the layout, the schematic and the files it
# includes, control.lvs, every deck file read, and to the run file's .ext line, the option
# globals the deck starts with, the KLayout version and the adapters themselves.
require "digest"
require "fileutils"
require "json"

module Korax
  module Reuse
    FIRST_LINE = "KORAX kept LVS run, for lvs only; NLE writes it, any change of its inputs voids it"
    CONTROL = "control.lvs"
    # The globals a kit's deck takes its options from.
    OPTION_GLOBALS = %w[$input $report $schematic $thr $topcell $run_mode $target_netlist $log].freeze
    INCLUDE = /\A\.(?:inc(?:lude)?|lib)\s+(?:"([^"]*)"|'([^']*)'|(\S+))/i
    SCRIPTS = File.dirname(File.expand_path(__FILE__))

    # Where the kept run of the extraction at target lies.
    def self.kept_path(target)
      "#{target}.kept"
    end

    def self.digest(path)
      File.file?(path) ? Digest::SHA256.file(path).hexdigest : "missing"
    end

    # The schematic and every file it includes, nested includes too (each relative to the file
    # that names it, found without regard to letter case); the title line is not read.
    def self.schematic_files(schematic)
      files = []
      pending = [File.expand_path(schematic)]
      until pending.empty?
        file = pending.shift
        next if files.include?(file)
        files << file
        Korax.lines(file).each_with_index do |line, index|
          next if file == files.first && index == 0
          found = line.strip.match(INCLUDE) or next
          included = Korax.find(File.dirname(file), found[1] || found[2] || found[3])
          pending << File.expand_path(included) if included
        end
      end
      files
    end

    # The option globals as the deck starts with them. The adapter's own files (layout, the
    # schematic's copy, the report and the log, whose names differ between NLE and lvs) are
    # given by their part in the run, since their contents are bound on their own; other
    # unfinished files of the run by the name they are to have.
    def self.option_globals(roles)
      OPTION_GLOBALS.map do |name|
        value = TOPLEVEL_BINDING.eval(name)
        role = roles.find { |_, path| path && value.to_s == path }&.first
        next "#{name}=(the #{role})" if role
        "#{name}=#{value.is_a?(String) ? value.sub(%r{(\A|/)\.([^/]+)\.\d+\.tmp\z}, '\1\2').inspect : value.inspect}"
      end
    end

    def self.adapter_scripts
      Digest::SHA256.hexdigest(Dir[File.join(SCRIPTS, "*.rb")].sort.map { |file| File.binread(file) }.join)
    end

    # Every input of a run of the deck but the deck's files, by its content.
    def self.inputs(layout:, schematic:, control:, extraction:, globals:)
      inputs = { "layout #{File.expand_path(layout)}" => digest(layout) }
      schematic_files(schematic).each { |file| inputs["schematic #{file}"] = digest(file) }
      inputs["control #{File.expand_path(control)}"] = digest(control)
      inputs[".ext"] = extraction.to_s
      inputs["globals"] = globals.join(" ")
      inputs["KLayout"] = RBA::Application.instance.version
      inputs["adapters"] = adapter_scripts
      inputs
    end

    # The deck's files, which the run names as it reads them, by their content.
    def self.deck_inputs(decks)
      decks.to_h { |deck| ["deck #{File.expand_path(deck)}", digest(deck)] }
    end

    # The deck files that the run reads, for the binding: each one's content as it is read.
    @deck_digests = nil

    module NoteDecks
      def deck_text(path)
        Reuse.note_deck(path)
        super
      end
    end

    def self.note_deck(path)
      @deck_digests[File.expand_path(path)] ||= digest(path) if @deck_digests
    end

    def self.noting_decks
      @deck_digests = {}
    end

    # The deck files of the run as the deck runner lists them, by their content as read.
    def self.deck_inputs_read
      noted = @deck_digests || {}
      @deck_digests = nil
      decks = (noted.keys + Korax.deck_files.map { |deck| File.expand_path(deck) }).uniq
      [decks, decks.to_h { |deck| ["deck #{deck}", noted[deck] || digest(deck)] }]
    end

    # NLE's run for lvs, or nil (with one line saying why, when control.lvs names this deck)
    # where lvs will have to run the deck itself.
    def self.plan(deck, layout, layout_name, output_name, target, results)
      control_path = Korax.find(Dir.pwd, CONTROL) or return nil
      control = begin
        Korax.read_control(control_path)
      rescue Stop
        return nil
      end
      named = control.deck && Korax.deck_path($decks, control.deck)
      return nil unless named && File.identical?(named, deck)
      schematic_name = control.schematic || "#{layout_name}.net"
      schematic = Korax.find(control.schematic ? File.dirname(control_path) : Dir.pwd, schematic_name)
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
      KeptRun.new(job, deck, "#{output_name}.ext")
    end

    # The deck run by NLE with its comparison.
    class KeptRun
      attr_reader :circuits

      def initialize(job, deck, extraction)
        @job = job
        @deck = deck
        @extraction = extraction
        @report = job.results.temporary(job.lvsdb)
        $schematic = job.copy
        $report = @report
      end

      # The engine for the deck; write_extraction is called with it before the comparison begins,
      # so that NLE's extraction is the deck's, not what aligning it with the schematic made of it.
      def engine(description, log, write_extraction)
        @log = log
        # Taken before the run, so that a file changed while the deck runs voids the run.
        globals = Reuse.option_globals(Reuse.roles(@job.layout, @job.copy, @report, @job.results.temporary(log)))
        @inputs = Reuse.inputs(layout: @job.layout, schematic: @job.schematic, control: @job.control.path,
                               extraction: @extraction, globals: globals)
        Reuse.noting_decks
        Korax.singleton_class.prepend(NoteDecks)
        Korax.lvs_engine(description, before_compare: lambda { |engine|
          @circuits = write_extraction.call(engine)
          begin
            @tops = Korax.pair_with_schematic(@job, @deck, engine)
          rescue Stop
            @tops = nil # lvs runs afresh and says why
          end
        })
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
      # when the deck compared nothing that lvs could show.
      def keep(kept)
        return false if @tops.nil? || @matched.nil? || !File.file?(@report)
        $stdout.flush
        parts = { "database" => File.binread(@report), "log" => File.binread(@job.results.temporary(@log)) }
        parts.merge!(page)
        decks, deck_inputs = Reuse.deck_inputs_read
        header = {
          "inputs" => @inputs.merge(deck_inputs),
          "decks" => decks, "matched" => @matched ? true : false, "tops" => @tops,
          "verdict" => @verdict, "counts" => @counts, "shown on" => Korax.screen_columns,
          "parts" => parts.map { |name, bytes| [name, bytes.bytesize] },
          "digest" => Digest::SHA256.hexdigest(parts.values.join)
        }
        File.open(@job.results.temporary(kept), "wb") do |file|
          file.write(FIRST_LINE, "\n", JSON.generate(header), "\n", *parts.values)
        end
        @job.results.commit(kept)
      end

      # The page's tables and picture while the engine has the comparison; nil when they cannot
      # be drawn here (lvs then draws the page itself).
      def page_details(engine, circuits)
        Pages.lvs_details(@job, circuits, engine.lvs_data, matched: @matched)
      rescue StandardError => e
        puts "NLE: the page of the comparison is left to lvs (#{Korax.first_line(e)})"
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
        puts "NLE: the page of the comparison is left to lvs (#{Korax.first_line(e)})"
        {}
      end
    end

    def self.roles(layout, copy, report, log)
      { "layout" => layout, "schematic's copy" => copy, "report" => report, "log" => log }
    end

    # The kept run's header and its parts by name (database, log, page, pictures); nil for a file
    # that is not one, or not whole.
    def self.read_kept(path)
      File.open(path, "rb") do |file|
        return nil unless file.gets.to_s.chomp == FIRST_LINE
        header = JSON.parse(file.gets.to_s)
        parts = Array(header["parts"]).to_h { |name, size| [name.to_s, file.read(size.to_i).to_s] }
        return nil unless file.eof? && parts.key?("database") && parts.key?("log") &&
                          Digest::SHA256.hexdigest(parts.values.join) == header["digest"]
        [header, parts]
      end
    rescue JSON::ParserError, SystemCallError, IOError, TypeError, NoMethodError
      nil
    end

    @taken = false

    # Whether lvs showed a kept verdict.
    def self.taken?
      @taken
    end

    # For lvs with the deck that NLE ran: the verdict of that run when its inputs are unchanged
    # (what compare_with_deck returns, its database and log in place), else nil.
    def self.kept_verdict(job, deck)
      extraction = Korax.extraction_from_runfile(job.run)
      path = Korax.find(Dir.pwd, kept_path(extraction)) or return nil
      header, parts = read_kept(path)
      return nil unless header
      report = job.results.temporary(job.lvsdb)
      log_file = "#{job.lvsdb}.log"
      globals = option_globals(roles(job.layout, job.copy, report, job.results.temporary(log_file)))
      decks = ([File.expand_path(deck)] + Array(header["decks"]).map(&:to_s)).uniq
      now = inputs(layout: job.layout, schematic: job.schematic, control: job.control.path,
                   extraction: extraction, globals: globals).merge(deck_inputs(decks))
      return nil unless now == header["inputs"]

      Korax.log_to(job.results, log_file)
      $stdout.write(parts["log"])
      File.binwrite(report, parts["database"])
      restore_page(job, parts)
      Korax.say "lvs: the verdict of the run of step 3 (NLE), inputs unchanged"
      counts = verdict(header, job, report)
      details = page_details(job, report, header["matched"]) unless page_restored?
      @taken = true
      [header["matched"], counts, *header["tops"], details]
    end

    # The page's tables and picture from the kept database, where NLE kept no page.
    def self.page_details(job, database, matched)
      results = RBA::LayoutVsSchematic.new
      results.read(database)
      Pages.lvs_details(job, Korax.database_comparison(results, matched, written: database), results, matched: matched)
    end

    # The kept page and its pictures put where lvs draws its own, to be put in place with them.
    def self.restore_page(job, parts)
      return unless parts["page"]
      page = Pages.page_path(job.lvsdb)
      parts.each do |name, bytes|
        picture = name[/\Apicture (.+)\z/, 1] or next
        folder = job.results.temporary(Pages.folder_path(page))
        FileUtils.mkdir_p(folder)
        File.binwrite(File.join(folder, File.basename(picture)), bytes)
      end
      File.binwrite(job.results.temporary(page), parts["page"])
      @page_restored = true
    end

    # Whether lvs has the kept page, and is not to draw its own.
    def self.page_restored?
      @page_restored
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
