# What the three adapters share: their arguments, file names found without regard to letter
# case (the batch lines name files in capitals, the project keeps them in any case), and the
# one-line error report that ends an adapter that cannot do its job.

module Korax
  # An adapter that cannot do its job: the message is shown as one line behind the adapter's
  # name, and the adapter ends with status 2.
  class Stop < StandardError; end

  def self.stop(message)
    raise Stop, message
  end

  # Runs the adapter body; every error ends in one line on the error output, never a traceback.
  def self.adapter(name)
    $stdout.sync = true
    yield
  rescue SystemExit
    raise
  rescue Stop => e
    $stderr.puts "#{name}: #{e.message}"
    exit 2
  rescue Exception => e # a deck may raise anything, script errors included
    first = e.message.to_s.lines.first.to_s.strip
    $stderr.puts "#{name}: #{first.empty? ? e.class.name : first}"
    exit 2
  end

  # The command-line words, handed over by the starter as arg1, arg2, ...
  def self.arg(n)
    eval("$arg#{Integer(n)}").to_s # the globals that klayout -rd defines
  end

  # A path as the project names it: DOS style (backslashes, a drive C:) or host style, relative
  # to dir. Each component is looked up without regard to letter case: an entry spelled as given
  # wins, otherwise the first entry in byte order that differs only in case. Returns the host
  # path of the existing entry, or nil.
  def self.find(dir, name)
    name = name.to_s.sub(/\A[A-Za-z]:(?=[\\\/])/, "")
    return nil if name.empty?
    path = name.start_with?("/", "\\") ? "/" : dir
    parts = name.split(/[\\\/]+/).reject(&:empty?)
    parts.each do |part|
      if part == "." || part == ".."
        path = File.join(path, part)
        next
      end
      return nil unless File.directory?(path)
      exact = File.join(path, part)
      if File.exist?(exact)
        path = exact
        next
      end
      twin = Dir.children(path).sort.find { |entry| entry.casecmp?(part) }
      return nil unless twin
      path = File.join(path, twin)
    end
    File.file?(path) ? path : nil
  end

  # Where an output file named name goes in dir: an existing file of that name in any letter
  # case is replaced, otherwise the file is created as named.
  def self.output_path(dir, name)
    find(dir, name) || File.join(dir, name)
  end

  # name with the extension ext added when it has none of its own ("700DRC" -> "700DRC.rul").
  def self.with_extension(name, ext)
    File.basename(name.tr("\\", "/")).include?(".") ? name : name + ext
  end

  # A path as the user knows it: bare when it lies in the current directory.
  def self.shown(path)
    File.dirname(File.expand_path(path)) == Dir.pwd ? File.basename(path) : path
  end

  # A deck: the current directory first, then the adapters' own decks.
  def self.find_deck(adapter_decks, name)
    file = with_extension(name, ".rul")
    adapter_decks = File.expand_path(adapter_decks.to_s)
    [Dir.pwd, adapter_decks].each do |dir|
      found = find(dir, file)
      return found if found
    end
    stop("rule deck #{file} not found (looked in the current directory and in #{adapter_decks})")
  end

  # What a deck run (DRCAA, NLE) starts from: the layout <name>.gds, the deck <rules>.rul, and
  # the path of its result. A result left from an earlier run is removed, so that it cannot pass
  # for this one if the deck fails.
  def self.deck_run(adapter_decks, rules, layout_name, result_name)
    layout_file = with_extension(layout_name, ".gds")
    layout = find(Dir.pwd, layout_file) or stop("layout #{layout_file} not found")
    deck = find_deck(adapter_decks, rules)
    result = output_path(Dir.pwd, result_name)
    File.delete(result) if File.exist?(result)
    [layout, deck, result]
  end

  # Opens the layout as the engine's source, with one clear line when it cannot be read.
  def self.open_layout(engine, layout)
    engine.source(layout)
  rescue StandardError => e
    message = e.message.to_s.lines.first.to_s.strip.sub(/\A'\w+': /, "").sub(/: \S+ in \w+::\w+\z/, "")
    stop("cannot read the layout #{shown(layout)}: #{message}")
  end

  # Runs a deck's text inside a DRC or LVS engine. A deck that fails ends the adapter with one
  # line naming the deck, the line of it and the error, without the engine's internals.
  def self.run_deck(engine, deck)
    engine.instance_eval(File.read(deck), deck)
  rescue ScriptError, StandardError => e
    raise if e.is_a?(Stop)
    message = e.message.to_s.gsub(/'\r?\n'/, "end of line").lines.first.to_s.strip
    line = message[/\A#{Regexp.escape(deck)}:(\d+):/, 1]
    message = message.sub(/\A#{Regexp.escape(deck)}:\d+:\s*/, "")
    line ||= e.backtrace.to_a.map { |at| at[/\A#{Regexp.escape(deck)}:(\d+)/, 1] }.compact.first
    message = message.sub(/ for #<.*\z/m, "").sub(/\s*in [A-Z]\w*::\w+\z/, "")
    stop("rule deck #{shown(deck)} failed#{line ? " at line #{line}" : ""}: #{message}")
  end

  # Reads a DOS or host text file as lines without their line ends, bytes kept as they are.
  def self.lines(path)
    File.binread(path).split(/\r?\n/, -1).tap { |l| l.pop if l.last&.empty? }
  end
end
