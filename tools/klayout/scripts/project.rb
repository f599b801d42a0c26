# What the adapters know of the project without KLayout, so that lvs can read it under plain
# Ruby as well: file names found without regard to letter case (the batch lines name files in
# capitals, the project keeps them in any case), text files read as lines, control.lvs, the run
# file's .ext line and the names lvs takes from them, the width of the user's screen, and the
# one-line error report that ends an adapter that cannot do its job.
require "etc"
require "io/console"
require_relative "paths"
require_relative "session"
require_relative "pages"

module Korax
  # An adapter that cannot do its job: the message is shown as one line behind the adapter's
  # name, and the adapter ends with status 2.
  class Stop < StandardError; end

  def self.stop(message)
    raise Stop, message
  end

  # A path as the project names it: DOS style (backslashes, a drive C:) or host style, relative
  # to dir (Paths says what a drive means on each host). Each component is looked up without
  # regard to letter case: an entry spelled as given wins, otherwise the first entry in byte
  # order that differs only in case. Returns the host path of the existing file, or nil.
  def self.find(dir, name)
    path = entry(dir, name)
    path && input_file?(path) ? path : nil
  end

  # What an entry that is no file is, for the line that refuses it.
  NOT_FILES = { "directory" => "a folder", "fifo" => "a named pipe", "characterSpecial" => "a device",
                "blockSpecial" => "a device", "socket" => "a socket" }.freeze

  # Whether path is a file to read. An entry there that is no file (a named pipe, a device, a
  # folder) is refused with one line, for reading it could wait for ever or read what is no
  # input; one met before the results of an earlier run are gone is refused once they are.
  def self.input_file?(path)
    return true if File.file?(path)
    kind = NOT_FILES.fetch(File.ftype(path), "no file")
    line = "#{shown(path)} is #{kind}#{kind == "no file" ? "" : ", not a file"}"
    session.results&.began? ? stop(line) : (session.not_a_file ||= line)
    false
  rescue SystemCallError # nothing there, or a link to nothing
    false
  end

  # Refuses the first entry that was named as an input and is no file, now that nothing of an
  # earlier run is left.
  def self.refuse_noted_input
    stop(session.not_a_file) if session.not_a_file
  end

  # The host path of the entry, of any kind, that name finds in dir, or nil.
  def self.entry(dir, name)
    return nil if name.to_s.empty?
    path, parts = Paths.split(name, dir)
    parts.each do |part|
      if part == "." || part == ".."
        path = File.join(path, part)
        next
      end
      return nil unless File.directory?(path)
      exact = File.join(path, part)
      exists = File.exist?(exact)
      # Windows finds a name in any case: there the entry's own name is looked up too, so that
      # the path and the lines that show it are the ones Linux gives. A name that only the host
      # knows (a short 8.3 name) is kept as given.
      if exists && !Paths.windows?
        path = exact
        next
      end
      entries = Dir.children(path)
      entry = entries.include?(part) ? part : entries.sort.find { |e| e.casecmp?(part) }
      entry ||= part if exists
      return nil unless entry
      path = File.join(path, entry)
    end
    path
  end

  # Where an output file named name goes in dir: an existing file of that name in any letter
  # case is replaced, otherwise the file is created as named (DOS separators allowed).
  def self.output_path(dir, name)
    path = entry(dir, name)
    path && File.file?(path) ? path : Paths.resolve(dir, name)
  end

  # name with the extension ext added when it has none of its own ("700DRC" -> "700DRC.rul").
  def self.with_extension(name, ext)
    File.basename(name.tr("\\", "/")).include?(".") ? name : name + ext
  end

  # A path as the user knows it: relative when it lies in the current directory or below.
  def self.shown(path)
    here = File.join(Dir.pwd, "")
    full = File.expand_path(path)
    inside = Paths.windows? ? full.downcase.start_with?(here.downcase) : full.start_with?(here)
    Paths.native(inside ? full[here.size..] : path)
  end

  def self.deck_path(adapter_decks, name)
    file = with_extension(name, ".rul")
    [Dir.pwd, File.expand_path(adapter_decks.to_s)].each do |dir|
      found = find(dir, file)
      return found if found
    end
    nil
  end

  # The core count for decks that take $thr and have not been given one.
  def self.default_threads
    $thr = Etc.nprocessors.to_s if $thr.to_s.empty?
  end

  # Reads a DOS or host text file as lines without their line ends, bytes kept as they are.
  def self.lines(path)
    File.binread(path).split(/\r?\n/, -1).tap { |l| l.pop if l.last&.empty? }
  end
  # What a control file holds: the schematic when it overrides the batch line's, its
  # subcircuit, the parameter tolerances, the LVS deck that replaces the built-in comparison, and
  # the second comparison by netgen: nil for none, "" with a setup made by lvs, else its setup file.
  Control = Struct.new(:path, :schematic, :subcircuit, :tolerances, :deck, :netgen)
  Tolerance = Struct.new(:device_class, :parameter, :absolute, :relative, :text)

  def self.read_control(path)
    control = Control.new(path, nil, "SS", [], nil, nil)
    lines(path).each_with_index do |raw, index|
      line = raw.strip
      next if line.empty? || line.start_with?("*")
      keyword, *values = line.split(/\s+/)
      where = "#{shown(path)} line #{index + 1}"
      case keyword.downcase
      when ".sch"
        values.size == 1 or stop("#{where}: .sch takes one file name")
        control.schematic = values[0]
      when ".subckt"
        values.size == 1 or stop("#{where}: .subckt takes one subcircuit name")
        control.subcircuit = values[0]
      when ".deck"
        values.size == 1 or stop("#{where}: .deck takes one rule deck name")
        control.deck = values[0]
      when ".tol"
        values.size == 3 or stop("#{where}: .tol takes a device class, a parameter and a tolerance")
        control.tolerances << read_tolerance(where, *values)
      when ".netgen"
        values.size <= 1 or stop("#{where}: .netgen takes at most one setup file name")
        control.netgen = values[0].to_s
      when ".end"
        break
      else
        stop("#{where}: #{keyword} is not a control keyword (.sch, .subckt, .tol, .deck, .netgen, .end)")
      end
    end
    control
  end

  # "1%" is relative, "10" absolute, in the parameter's own unit.
  def self.read_tolerance(where, device_class, parameter, value)
    relative = value.end_with?("%")
    amount = Float(value.delete_suffix("%"))
    raise ArgumentError if amount.negative?
    Tolerance.new(device_class.upcase, parameter.upcase, relative ? 0.0 : amount,
                  relative ? amount / 100.0 : 0.0, "#{device_class.upcase} #{parameter.upcase} #{value}")
  rescue ArgumentError
    stop("#{where}: the tolerance #{value} is not a number or a percentage")
  end

  # The extraction that the run file's ".ext LAYOUT.ext" line names: the rest of the line, which
  # KORAX3 writes as the layout's name was typed, blanks and all, or a name in quotes; nil when
  # there is none.
  def self.extraction_from_runfile(path)
    lines(path).each do |raw|
      keyword, value = raw.strip.split(/\s+/, 2)
      next unless keyword&.casecmp?(".ext")
      value = value.to_s.sub(/\A"(.*)"\z|\A'(.*)'\z/) { $1 || $2 }
      return value.empty? ? nil : value
    end
    nil
  end

  # The width of the user's terminal, else COLUMNS, else the 80 columns of the DOS screen.
  def self.screen_columns
    columns = begin
      IO.console&.winsize&.last
    rescue SystemCallError
      nil
    end
    columns = ENV["COLUMNS"].to_i unless columns.to_i.positive?
    columns.to_i > 20 ? columns.to_i : 80
  end

  # The names lvs takes from its command line, the run file and the current directory, each
  # looked up before any result is cleared; nil for what is not there.
  LvsNames = Struct.new(:control_path, :run, :extraction_name, :extraction, :layout_name, :layout_file,
                        :layout, :lvsdb) do
    # What lvs reads, which none of its results may replace.
    def inputs(schematic_name)
      [["control file", control_path], ["schematic", Korax.find(Dir.pwd, schematic_name)], ["run file", run],
       ["extraction", extraction], ["layout", layout]]
    end

    # lvs's results: the database, its log, and the page beside them.
    def finals
      [lvsdb, "#{lvsdb}.log", Pages.page_path(lvsdb)]
    end
  end

  def self.lvs_names(control_file, schematic_name, run_file)
    control_path = find(Dir.pwd, control_file)
    run = find(Dir.pwd, run_file)
    extraction_name = run && extraction_from_runfile(run)
    # The layout's name: the extraction's without .ext, or else the schematic's, which korax1
    # gives the layout's name; it names the results of an earlier run to clear.
    layout_name = extraction_name ? extraction_name.sub(/\.ext\z/i, "") : schematic_name.sub(/\.[^.\\\/]*\z/, "")
    layout_file = with_extension(layout_name, ".gds")
    LvsNames.new(control_path, run, extraction_name, extraction_name && find(Dir.pwd, extraction_name),
                 layout_name, layout_file, find(Dir.pwd, layout_file), output_path(Dir.pwd, "#{layout_name}.lvsdb"))
  end

  # The schematic that lvs compares: the one control.lvs names with .sch (beside it), else the
  # batch line's; nil when it is not there.
  def self.lvs_schematic(control, schematic_name)
    control.schematic ? find(File.dirname(control.path), control.schematic) : find(Dir.pwd, schematic_name)
  end
end
