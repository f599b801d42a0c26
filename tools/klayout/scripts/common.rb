# What the three adapters share: their arguments, the project's files (project.rb), results
# that never take the place of another file, KLayout's log kept apart from the short progress
# lines of the screen, and the one-line error report on the screen.
require "fileutils"
require_relative "project"
require_relative "outputs"
require_relative "verdict"
require_relative "results"
require_relative "session"

module Korax
  # The run begins here, with the screen as the adapter found it, before log_to turns the
  # standard output to the log.
  session

  # A line of the adapter's on the user's screen.
  def self.say(line)
    session.screen.line(line)
  end

  def self.progress(line)
    session.screen.progress(line)
  end

  def self.end_progress
    session.screen.end_progress
  end

  # Runs the adapter body; every error ends in one line on the error output, never a traceback.
  # A signal is not caught: KLayout ends on it, and the starter removes what the run wrote. The
  # starter learns of the ordinary end, the body's or lvs's exit with its verdict (../RUNS.md).
  def self.adapter(name)
    session.name = name
    yield
    session.results&.done
  rescue SystemExit => e
    session.results&.done if e.status < 2
    raise
  rescue Stop => e
    fail_with(e.message)
  rescue StandardError, ScriptError => e # a deck may raise anything, script errors included
    fail_with(error_line(e))
  end

  # Ends the adapter with status 2 and no result; only the log stays, for the user to read.
  def self.fail_with(message)
    session.results&.withdraw
    log = begin
      keep_log
    rescue Stop
      nil
    end
    session.results&.discard
    end_progress
    session.screen.error("#{session.name}: #{scrub(message)}#{log ? " (KLayout's log: #{shown(log)})" : ""}")
    exit 2
  end

  # An error's line for the user: a file the disk refused named as the user knows it.
  def self.error_line(error)
    disk_error(error) || first_line(error)
  end

  # The line for an error that is a refusal of the disk to write a file, naming the user's
  # file; nil for any other error.
  def self.disk_error(error)
    errno = errno_of(error)
    path = error.message.to_s[/ - (.+)\z/, 1] || error.message.to_s[/: (.+?) \(errno=\d+\)/, 1]
    disk_refusal(errno, shown(session.results&.final_of(path) || path)) if errno && path
  end

  # A message without the temporary names and the project's own absolute paths.
  def self.scrub(message)
    session.results&.each_temporary { |final, temp| message = message.gsub(temp, shown(final)) }
    message.gsub(File.join(Dir.pwd, ""), "")
  end

  # The command-line words, handed over by the starter as the globals arg1, arg2 and arg3.
  def self.words
    [$arg1, $arg2, $arg3].map(&:to_s)
  end

  # The first line of an error's message, without the location inside KLayout that some of its
  # messages end with ("... in Netlist::read"); a message of another form is kept as it is.
  def self.first_line(error)
    line = error.message.to_s.lines.first.to_s.strip
    line = line.sub(/\s+in [A-Z]\w*::\w+\z/, "")
    line.empty? ? error.class.name : line
  end

  # The words as a line that a POSIX shell takes back word for word, so that pasting it runs
  # only the command shown: a word with anything but letters, digits and ./_,:=@%+- is quoted.
  def self.shell_line(*words)
    words.map { |word| word.match?(%r{\A[\w./,:=@%+-]+\z}) ? word : "'#{word.gsub("'") { %q('\\'') }}'" }.join(" ")
  end

  # The line that opens files in KLayout's viewer, to be pasted at the host's prompt: klayout
  # for a POSIX shell; on Windows the klayout_app.exe that ran the adapter, for cmd, which
  # takes a word in double quotes whole (no Windows file name holds a double quote).
  # The layout and the results file are named so that neither is taken for an option, whatever
  # its name begins with.
  def self.viewer_line(layout, option, results)
    words = [file_word(layout), option, file_word(results)]
    return shell_line("klayout", *words) unless Paths.windows?
    program = $klayout.to_s.empty? ? "klayout_app.exe" : Paths.native($klayout)
    [program, *words].map { |word| word.match?(%r{\A[\w.\\/:,=@+-]+\z}) ? word : "\"#{word}\"" }.join(" ")
  end

  # A file's name as a command's word: one that begins with "-" gets the current directory
  # before it, so that the program reads a file and not an option.
  def self.file_word(path)
    path.start_with?("-") ? Paths.native("./#{path}") : path
  end

  # The option globals that the adapter gives the deck (name => value), for the line of the log
  # that runs the kit's deck by hand (deck.rb's hand_line).
  def self.by_hand(globals)
    session.by_hand = globals
  end

  # A deck: the current directory first, then the adapters' own decks.
  def self.find_deck(adapter_decks, name)
    deck_path(adapter_decks, name) or
      stop("rule deck #{with_extension(name, ".rul")} not found (looked in the current directory " \
           "and in #{Paths.native(File.expand_path(adapter_decks.to_s))})")
  end

  # From here on KLayout's own output and the deck's log go to the file log instead of the
  # screen, written under its temporary name and put in place by keep_log.
  def self.log_to(results, log)
    session.results = results
    session.log.path = log
    temp = results.temporary(log)
    $stdout.flush
    $stderr.flush
    on_disk(shown(log)) { $stdout.reopen(temp, "w") }
    $stdout.sync = true
    $stderr.reopen($stdout)
  end

  # The log in its place, for the user to read; nil when KLayout and the deck logged nothing.
  def self.keep_log
    log = session.log.path or return nil
    results = session.results
    on_disk(shown(log)) do
      session.log.flush
      tidy_log(results.temporary(log))
    end
    return nil unless File.size?(results.temporary(log))
    results.commit(log) ? log : nil
  end

  def self.require_inputs(adapter_decks, rules, layout, deck, layout_file)
    layout or stop("layout #{layout_file} not found")
    deck or find_deck(adapter_decks, rules)
  end

  # Opens the layout as the engine's source, with one clear line when it cannot be read. Of a
  # layout with several top cells the one named as the layout (the batch line's name) is
  # taken, and given to the deck as $topcell; when none is, the deck may still open the one it
  # names itself ($topcell set by the project deck), and nil is returned.
  def self.open_layout(engine, layout, named)
    source = begin
      engine.source(layout)
    rescue StandardError => e
      raise unless first_line(e).include?("multiple top cells")
      top = named_top_cell(layout, named) or return nil
      engine.source(layout, top)
    end
    source.layout.cells > 0 or stop("the layout #{shown(layout)} holds no cell")
    session.deck.opened = [source, File.expand_path(layout)]
    source
  rescue Stop
    raise
  rescue StandardError => e
    stop("cannot read the layout #{shown(layout)}: #{first_line(e).sub(/\A'\w+': /, "")}")
  end

  # The top cell of the layout that is named as the layout or by $topcell (spelt as given
  # first, then in any letter case: the batch lines name layouts in capitals), or nil; the
  # layout's top cells are kept for the line that refuses a layout without one named.
  def self.named_top_cell(layout, named)
    cells = RBA::Layout.new.tap { |read| read.read(layout) }.top_cells.map(&:name).sort
    wanted = [$topcell, File.basename(named.to_s.tr("\\", "/")).sub(/\.gds\z/i, "")].compact
    top = wanted.lazy.map { |name| cells.find { |cell| cell == name } || cells.find { |cell| cell.casecmp?(name) } }
                .find(&:itself)
    session.several_tops = top ? nil : [layout, cells]
    $topcell ||= top
    top
  end

  # The line for a deck that found no layout to check, or the several top cells in its way,
  # where the layout's top cell is not named; nil for any other error.
  def self.unnamed_top_cell(error)
    return nil unless session.several_tops && first_line(error) =~ /multiple top cells|No layout loaded/
    layout, cells = session.several_tops
    "the layout #{shown(layout)} has #{cells.size} top cells (#{cells.join(", ")}) and none of them is named: " \
      "name the layout file as the cell to check, or set $topcell = \"CELL\" in the project deck"
  end

  # The short line that the screen shows when a rule or stage of a deck has finished, with the
  # time since the one before (the engine computes a rule where the deck states it). Folded
  # stages share one progress line, timed from the first of them.
  def self.finished(what, fold: false)
    line = stage_line(what, session.clock.lap(fold: fold, continuing: session.screen.progress?))
    fold ? progress(line) : say(line)
  end

  # Padded by the columns the text takes on the screen, not its bytes, so that the times of
  # stages named in any script stand in one column.
  def self.stage_line(what, seconds)
    "  #{Verdict.pad(what, 44)} #{format("%7.1f s", seconds)}"
  end

  def self.start_clock
    session.clock.start
  end

  # The comment line below the title of NLE's extraction that says what it was made from, so
  # that lvs tells an extraction of an earlier layout from one of the layout there now.
  MADE_FROM = /\A\* made from the layout (.+), sha256 ([0-9a-f]{64})\s*\z/

  def self.made_from(layout, digest)
    "* made from the layout #{shown(layout)}, sha256 #{digest}"
  end

  # The layout, as NLE named it, and its digest then, of the extraction at path; nil when its
  # head does not say.
  def self.extraction_made_from(path)
    head = File.open(path, "rb") { |file| [file.gets, file.gets] }
    head.compact.each { |line| (found = line.chomp.match(MADE_FROM)) and return found.captures }
    nil
  end
end

require_relative "deck"
