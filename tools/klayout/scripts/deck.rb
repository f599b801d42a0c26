# How a rule deck runs inside a DRC or LVS engine: as klayout -b -r runs it, so that a process
# kit's deck gives the same result through the adapters as by hand. Its include lines are
# expanded, it may load further decks, and its own end (exit, exit!, abort, SystemExit) ends
# only the deck, never the adapter, which then writes what the deck got as far as. An error
# names the file and line where it happened, in whichever part of the deck that is.
require_relative "session"

module Korax
  # One line of KLayout's include: "# %include PATH", the path relative to the including file.
  INCLUDE_LINE = /\A\s*#\s*%include\s+(.*?)\s*\z/
  # The files that load and instance_eval take as decks.
  DECK_FILE = /\.(rul|drc|lvs|lydrc|lylvs)\z/i
  # The decks that klayout -b -r runs as DRC or LVS scripts, known by their endings.
  SCRIPT_FILE = /\.(drc|lvs|lydrc|lylvs)\z/i

  # How a deck ended itself: the file and line of its exit, the status, abort's message.
  DeckEnd = Struct.new(:file, :line, :status, :message)

  # Every deck file read in this run, in the order first read: the deck given, the decks it
  # loads or reads, and the parts their include lines take in (absolute paths).
  def self.deck_files
    session.deck.files
  end

  # How the deck ended itself, or nil when it ran to its end (or failed).
  def self.deck_end
    session.deck.ended
  end

  # A deck file's text: a plain script, or the script inside KLayout's XML macro file.
  def self.deck_text(path)
    full = File.expand_path(path)
    files = session.deck.files
    files << full unless files.include?(full)
    text = File.read(path)
    return text unless text.lstrip.start_with?("<?xml", "<klayout-macro")
    script = text[%r{<text>(.*)</text>}m, 1] or stop("the macro file #{shown(path)} holds no script")
    script.gsub("&lt;", "<").gsub("&gt;", ">").gsub("&quot;", '"').gsub("&apos;", "'").gsub("&amp;", "&")
  end

  # The deck's text with every include line replaced by the text of the part it names, parts
  # within parts, and for each line of the result the file and line it came from. As KLayout
  # does, __FILE__ and __LINE__ in a deck with parts give the part's own file and line.
  def self.expand(path, text, within = [])
    lines = []
    origins = []
    included = false
    text.each_line.with_index(1) do |line, number|
      match = line.chomp.match(INCLUDE_LINE)
      unless match
        lines << (line.end_with?("\n") ? line : "#{line}\n")
        origins << [path, number]
        next
      end
      included = true
      name = interpolated(match[1].sub(/\A(["'])(.*)\1\z/, '\2'))
      part = name.start_with?("/") ? name : File.join(File.dirname(path), name)
      input_file?(part) or stop("#{shown(path)} line #{number} includes #{name}, which is not found")
      full = File.expand_path(part)
      within.include?(full) and stop("#{shown(path)} line #{number} includes #{name}, which includes it again")
      part_lines, part_origins = expand(part, deck_text(part), within + [File.expand_path(path)])
      lines.concat(part_lines)
      origins.concat(part_origins)
    end
    if included && within.empty?
      lines = lines.each_with_index.map do |line, index|
        file, number = origins[index]
        line.gsub(/\b__FILE__\b/) { file.inspect }.gsub(/\b__LINE__\b/) { number.to_s }
      end
    end
    [lines, origins]
  end

  # "$(expression)" in an include path is evaluated by KLayout's expression language. The
  # expression ends at the parenthesis that closes the opening one, as KLayout reads it:
  # parentheses inside it pair up, and quoted strings in it ("a)b", 'x') are text. What it gives
  # may depend on the environment, which a kept run cannot be bound to then.
  def self.interpolated(name)
    if defined?(Reads) && Reads.current && name.include?("$(")
      Reads.note { |reads| reads.cannot("named an include part with an expression, #{name}") }
    end
    text = +""
    at = 0
    while (start = name.index("$(", at))
      close = closing_parenthesis(name, start + 2) or break
      text << name[at...start] << RBA::ExpressionContext.new.eval(name[(start + 2)...close]).to_s
      at = close + 1
    end
    text << name[at..]
  end

  # The index of the ")" that closes an expression starting at from, or nil when none does.
  def self.closing_parenthesis(text, from)
    depth = 1
    quote = nil
    index = from
    while index < text.size
      char = text[index]
      if quote
        if char == "\\"
          index += 1
        elsif char == quote
          quote = nil
        end
      elsif char == '"' || char == "'"
        quote = char
      elsif char == "("
        depth += 1
      elsif char == ")"
        depth -= 1
        return index if depth.zero?
      end
      index += 1
    end
    nil
  end

  # The file and line of the deck that a Ruby location "file:line" stands for, or nil when it
  # lies in no deck of this run.
  def self.deck_origin(location)
    file, line = location.to_s.match(/\A(.*?):(\d+)(?::|\z)/)&.captures
    origins = session.deck.origins[file] or return nil
    origins[line.to_i - 1] || [file, line.to_i]
  end

  def self.first_deck_origin(error)
    [error.message.to_s, *error.backtrace.to_a].each do |location|
      origin = deck_origin(location)
      return origin if origin
    end
    nil
  end

  # What a deck can call besides the engine's own language: load of another deck, or
  # instance_eval of a deck file's text, so that a project deck of a few lines sets its option
  # globals and then runs a kit's deck from where the kit is installed. A relative name is taken
  # from the loading deck's directory.
  module DeckLoading
    def load(file, *rest)
      return super unless file.to_s =~ DECK_FILE
      base = Korax.current_deck
      path = File.expand_path(file.to_s, base ? File.dirname(base) : Dir.pwd)
      Korax.input_file?(path) or Korax.stop("the deck #{Korax.shown(base || path)} loads #{file}, which is not found")
      Korax.run_deck(self, path)
      true
    end

    # A deck that opens the layout itself is one written for klayout -b -r. When it opens the
    # layout that the adapter has opened already, it is given that source again instead of a
    # second reading of the file, which on a large layout costs a good part of what the adapter
    # adds to a run by hand; any other source is read as the deck asks.
    def source(*args)
      return super if args.empty? || !Korax.current_deck
      Korax.deck_opens_layout
      opened = Korax.opened_source(self, *args) or return super
      # The line that the engine logs when it reads a layout, as a verbose deck's log has it.
      info("Reading #{args.first} ..")
      opened
    end

    # instance_eval(File.read(deck)): runs that deck, include lines expanded.
    def instance_eval(*args, &block)
      text, file = args
      return super if block || !text.is_a?(String)
      path = Korax.deck_read_as(text)
      path && (file.nil? || File.expand_path(file.to_s) == path) ? Korax.run_deck(self, path) : super
    end
  end

  # Kernel's exit! would end KLayout at once, without the adapter's results: while a deck runs
  # it ends only the deck, as exit does.
  module DeckExitBang
    def exit!(status = false)
      return super unless Korax.current_deck
      raise SystemExit.new(Korax.exit_status(status), "exit!")
    end
  end
  Kernel.prepend(DeckExitBang)
  Kernel.singleton_class.prepend(DeckExitBang)
  Process.singleton_class.prepend(DeckExitBang)

  # The text of a deck file that the running deck read with File.read, by the path it was read
  # from, so that instance_eval of it runs as that deck.
  module DeckReading
    def read(name, *rest, **options)
      text = super
      Korax.deck_was_read(name, text) if Korax.current_deck && name.to_s =~ DECK_FILE && text.is_a?(String)
      text
    end
  end
  File.singleton_class.prepend(DeckReading)

  def self.deck_opens_layout
    session.deck.opens_layout = true
  end

  # The source that the adapter opened (open_layout), when a deck's source(name[, cell]) would
  # read the same file into the same cell and that source is still the engine's own; nil for
  # any other, which the engine reads afresh (with the error it gives, a cell not found or a
  # layout of several top cells unnamed).
  def self.opened_source(engine, name, cell = nil, *rest)
    source, path = session.deck.opened
    return nil unless source && rest.empty? && name.is_a?(String) && File.expand_path(name) == path
    layout = source.layout
    wanted = if cell.nil?
               layout.top_cells.size == 1 && layout.top_cell.name
             elsif cell.is_a?(String)
               cell
             end
    return nil unless wanted == source.cell_name
    # source without a name gives the engine's present source, unchanged.
    engine.source.equal?(source) ? source : nil
  end

  def self.deck_was_read(name, text)
    session.deck.read[text] = File.expand_path(name.to_s)
  end

  def self.deck_read_as(text)
    session.deck.read[text]
  end

  def self.current_deck
    session.deck.stack.last
  end

  def self.exit_status(status)
    case status
    when true then 0
    when false then 1
    else Integer(status)
    end
  end

  # Runs a deck inside a DRC or LVS engine. A deck that fails ends the adapter with one line
  # naming the file, the line of it and the error, without the engine's internals. A deck that
  # ends itself returns here, with deck_end saying how.
  def self.run_deck(engine, deck)
    engine.singleton_class.include(DeckLoading)
    stack = session.deck.stack
    outermost = stack.empty?
    refuse_loop(deck) if stack.include?(deck)
    note_kit_deck(deck, outermost)
    stack.push(deck)
    begin
      lines, session.deck.origins[deck] = expand(deck, deck_text(deck))
      BasicObject.instance_method(:instance_eval).bind_call(engine, lines.join, deck, 1)
    ensure
      stack.pop
    end
  rescue SystemExit => e
    raise unless outermost
    file, line = first_deck_origin(e)
    message = %w[exit exit! SystemExit].include?(e.message) ? nil : e.message.to_s.strip
    session.deck.ended = DeckEnd.new(file || deck, line, e.status, message)
    session.log.line("#{session.name}: the rule deck #{deck_end_text}")
  rescue Stop
    raise
  rescue ScriptError, StandardError => e
    stop(deck_failure(deck, e))
  end

  # A deck that loads a deck that is still running (itself, or one that loads it) would load
  # without end: one line names the load that closes the loop.
  def self.refuse_loop(deck)
    file, line = caller_locations.lazy.map { |location| deck_origin(location.to_s) }.find(&:itself)
    file ||= current_deck
    stop("#{shown(file)}#{line ? " line #{line}" : ""} loads #{shown(deck)}, which loads it again")
  end

  # The deck that klayout -b -r can run by hand to the same result: the deck given, when it is
  # a DRC or LVS script, or else the first such deck that it takes in, with the globals that the
  # deck given set before (a project deck's switches).
  def self.note_kit_deck(deck, outermost)
    decks = session.deck
    if outermost
      decks.globals_before = text_globals
      decks.kit = deck if deck.match?(SCRIPT_FILE)
    elsif decks.kit.nil? && decks.stack.size == 1 && deck.match?(SCRIPT_FILE)
      decks.kit = deck
      decks.project_globals = text_globals.reject { |name, value| decks.globals_before[name] == value }
    end
  end

  def self.text_globals
    global_variables.grep(/\A\$[a-z_]\w*\z/i).each_with_object({}) do |name, globals|
      value = eval(name.to_s) # the name of a global, never outside text
      globals[name.to_s.delete_prefix("$")] = value if value.is_a?(String)
    end
  end

  # "klayout -b -r kit.drc -rd input=... -rd beol=false", shell-quoted, or nil for a deck that
  # does not open the layout itself (one written for the adapters, not for klayout -b -r).
  def self.hand_line
    decks = session.deck
    return nil unless session.by_hand && decks.opens_layout && decks.kit
    words = ["klayout", "-b", "-r", file_word(shown(decks.kit))]
    session.by_hand.merge((decks.project_globals || {}).sort.to_h).each do |name, value|
      words.push("-rd", "#{name}=#{value}") unless value.to_s.empty?
    end
    shell_line(*words)
  end

  # A log's text headed by the line that runs the kit's deck by hand, when there is one.
  def self.with_hand_line(text)
    line = hand_line
    line ? "#{line}\n".b + text : text
  end

  # "kit.lvs ended itself at line 12 with status 1 (abort's message)".
  def self.deck_end_text
    ended = session.deck.ended
    "#{shown(ended.file)} ended itself#{ended.line ? " at line #{ended.line}" : ""} with status " \
      "#{ended.status}#{ended.message.to_s.empty? ? "" : " (#{ended.message})"}"
  end

  # The one line for a deck that ended itself before there was anything to write.
  def self.stop_at_deck_end(before)
    stop("the rule deck #{deck_end_text} #{before}")
  end

  # The globals that the deck files of this run read and that hold no value after the run:
  # switches that were not given, when a deck did nothing. Those that the adapters give or
  # leave to the kit's default on purpose are not switches. Names in first-read order.
  def self.unset_globals
    require "ripper"
    names = session.deck.files.flat_map do |file|
      Ripper.lex(deck_text(file)).filter_map { |(_, kind, token)| token if kind == :on_gvar }
    end
    # Only plain names reach eval, which reads the global's value.
    names.uniq.select { |name| name.match?(/\A\$[A-Za-z_]\w*\z/) && !ADAPTER_GLOBALS.include?(name) && eval(name).nil? }
  end

  # The line for an error in a deck; a disk that refuses a file the deck writes (its log, a
  # report of its own) is named as for the adapter's own files.
  def self.deck_failure(deck, error)
    refusal = disk_error(error) || unnamed_top_cell(error) and return refusal
    file, line = first_deck_origin(error) || [deck, nil]
    message = error.message.to_s.gsub(/'\r?\n'/, "end of line").lines.first.to_s.strip
    message = message.sub(/\A.*?:\d+:\s*/, "") if deck_origin(message)
    message = message.sub(/ for #<.*\z/m, "").sub(/\s*in [A-Z]\w*::\w+\z/, "")
    at = line ? " at line #{line}" : ""
    missing = newer_klayout_method(error)
    return "rule deck #{shown(file)}#{at} calls #{missing}, which #{klayout_version} does not have: " \
           "the deck needs a newer KLayout" if missing
    "rule deck #{shown(file)} failed#{at}: #{message}"
  end

  # The method that a deck called on an object of KLayout's and this KLayout lacks, or nil. A
  # name within two letters of one the object has is taken for a misspelling instead.
  def self.newer_klayout_method(error)
    return nil unless error.is_a?(NoMethodError)
    receiver = error.receiver
    owner = receiver.is_a?(Module) ? receiver.name : receiver.class.name
    return nil unless owner.to_s.start_with?("RBA::", "DRC::", "LVS::")
    name = error.name.to_s
    known = receiver.methods + receiver.private_methods
    known.any? { |method| edit_distance(name, method.to_s) <= 2 } ? nil : name
  rescue ArgumentError # no receiver kept
    nil
  end

  def self.edit_distance(first, second)
    return (first.size - second.size).abs if (first.size - second.size).abs > 2
    row = (0..second.size).to_a
    first.each_char.with_index(1) do |a, i|
      previous, row[0] = row[0], i
      second.each_char.with_index(1) do |b, j|
        previous, row[j] = row[j], [row[j] + 1, row[j - 1] + 1, previous + (a == b ? 0 : 1)].min
      end
    end
    row.last
  end

  def self.klayout_version
    version = RBA::Application.instance&.version.to_s
    version.empty? ? "this KLayout" : version
  end

  # The globals of klayout -b -r decks that the adapters give or leave to the kit's default.
  ADAPTER_GLOBALS = %w[$input $report $schematic $thr $topcell $target_netlist $log $run_mode].freeze

  # The globals that decks written for klayout -b -r read besides $input, $report and
  # $schematic, each given a value unless the project deck sets its own (it runs later): the
  # layout's top cell; a place for the netlist that a kit writes of its own accord, and a file
  # for the kit's logger, both temporary, so that they leave nothing in the project (the
  # logger's lines go into the adapter's log). $run_mode is left to the kit's default.
  def self.give_kit_globals(results, engine, dir)
    $topcell ||= engine.source.cell_name unless session.several_tops
    cell = $topcell || File.basename($input.to_s, ".*")
    $target_netlist ||= results.temporary(File.join(dir, "#{cell}_extracted.cir"))
    $log ||= (session.deck.log = results.temporary(File.join(dir, "#{cell}.deck.log"), known_as: session.log.path))
  end

  # A log without the colour escapes of a kit logger's formatter.
  def self.tidied(text)
    text.gsub(/\e\[[0-9;?]*[ -\/]*[@-~]/n, "")
  end

  # The log as the user reads it: the kit's logger's lines added, without the colour escapes
  # of its formatter.
  def self.tidy_log(log)
    text = File.exist?(log) ? File.binread(log) : "".b
    before = text.dup
    if hand_line
      text = with_hand_line(text)
      session.by_hand = nil
    end
    deck_log = session.deck.log
    if deck_log && File.exist?(deck_log)
      text << File.binread(deck_log)
      File.delete(deck_log)
    end
    text = tidied(text)
    return if text == before
    File.binwrite(log, text)
    $stdout.seek(0, IO::SEEK_END) if $stdout.stat.file?
  end
end
