# The kept LVS run as a file and its key, without KLayout, for NLE that writes it and for lvs that
# reads it (in KLayout, or under plain Ruby before KLayout is started). The key holds every input
# of the run by its content: the layout, the schematic and the files it takes in, control.lvs,
# the deck, the run file's .ext line, the option globals the deck starts with, the KLayout
# version, the adapters themselves, and whatever else the deck's run read (files, environment
# variables; see reads.rb). The file is written whole by NLE or not taken: its header and parts
# are covered by one digest.
#   KORAX kept LVS run, ...          the first line
#   {header}                         JSON: key, reads, verdict, screen lines, KLayout's files,
#                                    part names and sizes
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

    # What one run of the deck for lvs is given. globals: from option_globals; klayout: its version.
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
      key["KLayout"] = run.klayout.to_s
      key
    end

    # The KLayout that runs this Ruby, as the files that make it, each as [real path, device,
    # inode, size, mtime, ctime]: the starter that `klayout` names on PATH (what the adapters'
    # starters run), the program it ran, and KLayout's own libraries and plugins mapped into it
    # (those in the program's folder and in the folders of its libklayout_ libraries, below
    # them too). Kept with a run, so that lvs under plain Ruby can take the run's KLayout version
    # for the same installation instead of starting KLayout to ask it. nil where the files
    # cannot be told (no /proc, as on Windows; a library replaced since it was mapped).
    def self.installation
      program = File.realpath("/proc/self/exe")
      mapped = File.foreach("/proc/self/maps").filter_map { |line| line.split(" ", 6)[5]&.chomp }
      mapped = mapped.select { |name| name.start_with?("/") }.uniq
      folders = [File.dirname(program)] + mapped.select { |name| File.basename(name).start_with?("libklayout_") }
                                                .map { |name| File.dirname(name) }
      own = mapped.select { |name| folders.any? { |folder| name.start_with?("#{folder}/") } }
      return nil if own.any? { |name| name.end_with?(" (deleted)") }
      starter = starter_on_path or return nil
      identities([starter, program] + (own.map { |name| File.realpath(name) } - [program]).sort)
    rescue SystemCallError, IOError
      nil
    end

    # Whether the KLayout that a starter would run now is the very installation recorded (by
    # installation, in another process): the same starter on PATH, unchanged, and either the
    # recorded program itself or a script that plainly runs it (whose text names the program and
    # expands nothing but its arguments, so that no variable can make it run another KLayout);
    # the program and every library recorded unchanged. A symbolic link to the same starter is
    # the same. Any doubt is a no: then KLayout is asked.
    def self.same_installation?(recorded)
      return false unless recorded.is_a?(Array) && recorded.size >= 2 &&
                          recorded.all? { |entry| entry.is_a?(Array) && entry[0].is_a?(String) }
      starter = starter_on_path
      program = recorded[1][0]
      starter == recorded[0][0] && runs_only?(starter, program) && identities(recorded.map(&:first)) == recorded
    rescue SystemCallError, IOError
      false
    end

    # What `klayout` names on PATH as the shell finds it (an empty entry is the working folder),
    # by its real path; nil where there is none.
    def self.starter_on_path
      ENV.fetch("PATH", "").split(File::PATH_SEPARATOR, -1).each do |folder|
        file = File.join(folder.empty? ? "." : folder, "klayout")
        return File.realpath(file) if File.file?(file) && File.executable?(file)
      end
      nil
    end

    # A starter that is the program, or a short script naming it that depends on nothing else.
    def self.runs_only?(starter, program)
      return true if starter == program
      text = File.binread(starter, 4096)
      text.start_with?("#!") && text.size < 4096 && text.include?(program) && !text.gsub('"$@"', "").match?(/[$`\\]/)
    end

    def self.identities(files)
      files.map do |file|
        stat = File.stat(file)
        [File.realpath(file), stat.dev, stat.ino, stat.size, nanoseconds(stat.mtime), nanoseconds(stat.ctime)]
      end
    end

    def self.nanoseconds(time)
      (time.to_i * 1_000_000_000) + time.nsec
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
    # klayout: called with the kept header, gives what gives KLayout's version (called once every
    # other entry of the key is found the same, so that KLayout answers while the inputs are read,
    # and a changed input does not wait for it); meanwhile: called with the header, the names,
    # control.lvs, the schematic and the parts of a kept run that may serve, before KLayout's
    # version is waited for.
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
      version = klayout.call(header)
      meanwhile&.call(header, names, control, schematic, parts)
      run = Run.new(layout: names.layout, schematic: schematic, control: names.control_path, deck: deck,
                    extraction: names.extraction_name,
                    globals: option_globals(roles(names.layout, $schematic, $report, "log")))
      others = ->(key) { key.reject { |name, _| name == "KLayout" } }
      return nil unless others.call(key(run, header["reads"])) == others.call(header["key"])
      version.call == header["key"]["KLayout"] ? [header, parts, names, control, schematic] : nil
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
