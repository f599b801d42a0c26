# The kept LVS run as a file and its key, without KLayout, for NLE that writes it and for lvs that
# reads it (in KLayout, or under plain Ruby before KLayout is started). The key holds every input
# of the run by its content: the layout, the schematic and the files it takes in, control.lvs,
# the deck, the run file's .ext line, the option globals the deck starts with, the KLayout
# version, the adapters themselves, and whatever else the deck's run read (files, environment
# variables; see reads.rb). The file is written whole by NLE or not taken: its header and parts
# are covered by one digest.
#   KORAX kept LVS run, ...          the first line
#   {header}                         JSON: key, reads, verdict, screen lines, part names and sizes
#   DIGEST                           SHA-256 of the header's line and the parts, in hex
#   parts                            database, log, page, pictures, one after the other
require "fileutils"
require "json"
require_relative "project"
require_relative "schematic"
require_relative "pages"
require_relative "sha256"

module Korax
  module Kept
    FIRST_LINE = "KORAX kept LVS run, for lvs only; NLE writes it, any change of its inputs voids it"
    # The globals a kit's deck takes its options from.
    OPTION_GLOBALS = %w[$input $report $schematic $thr $topcell $run_mode $target_netlist $log].freeze
    SCRIPTS = File.dirname(File.expand_path(__FILE__))

    # Where the kept run of the extraction lies.
    def self.path(extraction)
      "#{extraction}.kept"
    end

    # What one run of the deck for lvs is given. globals: from option_globals; klayout: its version,
    # or what gives it (asked last, so that the plain-Ruby lvs reads the inputs while KLayout answers).
    Run = Struct.new(:layout, :schematic, :control, :deck, :extraction, :globals, :klayout, keyword_init: true)

    # The key of a run: every input by its content, what it read besides (a Reads#to_h) included.
    # known: entries of the key already taken (NLE takes the inputs before the deck runs and each
    # file the run reads as it reads it, so that a change while the deck runs voids the run).
    def self.key(run, reads, known = {})
      key = {}
      bind = ->(name, path) { key[name] = known.fetch(name) { digest(path) } }
      key["directory"] = Dir.pwd
      bind.call(layout_entry(run.layout), run.layout)
      Korax.schematic_files(run.schematic).each { |file| bind.call("schematic #{file}", file) }
      bind.call("control #{File.expand_path(run.control)}", run.control)
      bind.call("deck #{File.expand_path(run.deck)}", run.deck)
      key[".ext"] = run.extraction.to_s
      # The extraction as NLE wrote it in the run, which lvs's second comparison reads.
      key["extraction"] = known.fetch("extraction") { digest(Korax.find(Dir.pwd, run.extraction).to_s) }
      key["globals"] = run.globals.join(" ")
      key["adapters"] = Sha256.bytes(Dir[File.join(SCRIPTS, "*.rb")].sort.map { |f| File.binread(f) }.join)
      reads["files"].each { |file| bind.call("file #{file}", file) }
      reads["variables"].each { |name| key["variable #{name}"] = known.fetch("variable #{name}") { ENV.fetch(name, nil) } }
      key["environment"] = known.fetch("environment") { ENV.to_h.sort.to_h } if reads["environment"]
      key["KLayout"] = (run.klayout.respond_to?(:call) ? run.klayout.call : run.klayout).to_s
      key
    end

    # The key's entry of the layout, which NLE binds by the digest that its extraction names.
    def self.layout_entry(layout)
      "layout #{File.expand_path(layout)}"
    end

    # A file by its content; "missing", "a folder", or "not a regular file" (a pipe, a device)
    # for what has none.
    def self.digest(path)
      return "missing" unless File.exist?(path)
      return "a folder" if File.directory?(path)
      return "not a regular file" unless File.file?(path)
      Sha256.file(path)
    end

    # The option globals as the deck starts with them. The adapter's own files (the layout, the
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

    def self.roles(layout, copy, report, log)
      { "layout" => layout, "schematic's copy" => copy, "report" => report, "log" => log }
    end

    # The kept run that lvs, given its words, can show as it is, without KLayout: [header, parts,
    # the names lvs takes, control.lvs read, the schematic], or nil where lvs has to start
    # KLayout (no kept run, one that is not whole, inputs changed, a screen of another width, no
    # page kept). Reads only the project's files, the kept file and the inputs its key names.
    # klayout: gives KLayout's version; meanwhile: called with the header, the names, control.lvs,
    # the schematic and the parts of a kept run that may serve, before KLayout's version is
    # waited for.
    def self.serving(words, decks, klayout, meanwhile: nil)
      names = Korax.lvs_names(*words)
      return nil unless names.control_path && names.run && names.extraction_name && names.layout
      control = Korax.read_control(names.control_path)
      deck = control.deck && Korax.deck_path(decks, control.deck)
      schematic = Korax.lvs_schematic(control, words[1])
      kept = deck && schematic && Korax.find(Dir.pwd, path(names.extraction_name))
      header, parts = kept && read(kept)
      return nil unless header && parts["page"] && header["lvsdb"] == names.lvsdb &&
                        header["shown on"] == Korax.screen_columns && screen_listed?(header["screen"])
      # The globals as lvs gives them to the deck; the adapter's own files by their part.
      $input = names.layout
      $schematic = "copy"
      $report = "report"
      Korax.default_threads
      meanwhile&.call(header, names, control, schematic, parts)
      run = Run.new(layout: names.layout, schematic: schematic, control: names.control_path, deck: deck,
                    extraction: names.extraction_name, klayout: klayout,
                    globals: option_globals(roles(names.layout, $schematic, $report, "log")))
      key(run, header["reads"]) == header["key"] ? [header, parts, names, control, schematic] : nil
    rescue Stop
      nil
    end

    # The lines up to the results put in place, and those after.
    def self.screen_listed?(screen)
      screen.is_a?(Array) && screen.size == 2 && screen.all? { |lines| lines.is_a?(Array) && lines.all?(String) }
    end

    # The kept results under their temporary names, to be put in place as lvs puts its own: the
    # database, and the page with its pictures when NLE drew it. Returns whether there is a page.
    def self.restore(results, lvsdb, parts)
      File.binwrite(results.temporary(lvsdb), parts["database"])
      return false unless parts["page"]
      page = Pages.page_path(lvsdb)
      parts.each do |name, bytes|
        picture = name[/\Apicture (.+)\z/, 1] or next
        folder = results.temporary(Pages.folder_path(page))
        FileUtils.mkdir_p(folder)
        File.binwrite(File.join(folder, File.basename(picture)), bytes)
      end
      File.binwrite(results.temporary(page), parts["page"])
      true
    end

    # The kept file's bytes: header (a hash) and parts (name => bytes).
    def self.bytes(header, parts)
      text = "#{JSON.generate(header.merge("parts" => parts.map { |name, bytes| [name, bytes.bytesize] }))}\n".b
      body = parts.values.map(&:b).join
      "#{FIRST_LINE}\n".b + text + "#{Sha256.bytes(text + body)}\n".b + body
    end

    # The header and the parts of a kept file; nil for a file that is not one, or not whole.
    def self.read(path)
      File.open(path, "rb") do |file|
        return nil unless file.gets.to_s.chomp == FIRST_LINE.b
        text = file.gets.to_s
        digest = file.gets.to_s.chomp
        header = JSON.parse(text)
        sizes = header.is_a?(Hash) && header["parts"]
        return nil unless parts_listed?(sizes, file.size - file.pos) && reads_listed?(header["reads"]) &&
                          header["key"].is_a?(Hash)
        parts = sizes.to_h { |name, size| [name, file.read(size)] }
        return nil unless parts.key?("database") && parts.key?("log") &&
                          Sha256.bytes(text + parts.values.join) == digest
        [header, parts]
      end
    rescue JSON::ParserError, SystemCallError, IOError, EncodingError
      nil
    end

    # Part names and sizes that add up to what follows the header, no more, no less.
    def self.parts_listed?(sizes, left)
      sizes.is_a?(Array) &&
        sizes.all? { |entry| entry.is_a?(Array) && entry.size == 2 && entry[0].is_a?(String) && entry[1].is_a?(Integer) && entry[1] >= 0 } &&
        sizes.map(&:first).uniq.size == sizes.size && sizes.sum(&:last) == left
    end

    def self.reads_listed?(reads)
      reads.is_a?(Hash) && %w[files variables].all? { |k| reads[k].is_a?(Array) && reads[k].all?(String) }
    end
  end
end
