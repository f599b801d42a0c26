# What lvs refuses in a schematic before the SPICE reader sees it, because the reader would take
# it for something else: a file that is not text at all (it runs out of memory on some, or shows
# a line of binary), and a resistor, capacitor or inductor card without its value (read as 0, a
# mismatch with no word of the cause). And the files a schematic takes in with its include lines,
# read one way for the schematic's copy and for the kept run's key alike.
module Korax
  # ".inc FILE", ".include FILE", ".lib FILE SECTION" (a section of a model library), the file's
  # name bare or in quotes. ".lib SECTION" alone opens a section inside a library file.
  SPICE_INCLUDE = /\A\.(inc(?:lude)?|lib)\s+(?:"([^"]*)"|'([^']*)'|([^\s"']\S*))(?:\s+(\S+))?\s*\z/i

  # The file that a SPICE line takes in and the library section it takes ([name, nil] for an
  # include); nil for any other line.
  def self.spice_include(line)
    found = line.strip.match(SPICE_INCLUDE) or return nil
    return nil if found[1].casecmp?("lib") == found[5].nil?
    [found[2] || found[3] || found[4], found[5]]
  end

  # The schematic and every file it takes in, nested ones too (each relative to the file that
  # names it, found without regard to letter case); the title line is not read. Absolute paths.
  def self.schematic_files(schematic)
    files = []
    pending = [File.expand_path(schematic)]
    until pending.empty?
      file = pending.shift
      next if files.include?(file) || !File.file?(file)
      files << file
      lines(file).each_with_index do |line, index|
        next if file == files.first && index.zero?
        name, = spice_include(line) || next
        included = find(File.dirname(file), name)
        pending << File.expand_path(included) if included
      end
    end
    files
  end

  # Bytes that no text file holds: the control characters but tab, the line ends, form feed
  # and DOS's end-of-file mark.
  BINARY = /[\x00-\x08\x0e-\x19\x1b-\x1f]/n

  def self.check_schematic(schematic, text)
    text.any? { |line| line.b.match?(BINARY) } and
      stop("the schematic #{shown(schematic)} is not a SPICE netlist (it holds binary data)")
    number, card = card_without_value(text)
    card and stop("the schematic #{shown(schematic)} line #{number}: #{card} has no value")
  end

  # The first R, C or L card of only a name and two nodes (its continuation lines joined), with
  # its line number; lines of a simulator's .control block are commands, not cards.
  def self.card_without_value(text)
    cards = []
    control = false
    text.each_with_index do |raw, index|
      line = raw.b.sub(/;.*\z|\s\$(\s.*)?\z/n, "").strip
      next if index == 0 || line.empty? || line.start_with?("*")
      if control || line.match?(/\A\.control\b/i)
        control = !line.match?(/\A\.endc\b/i)
      elsif line.start_with?("+") && cards.last
        cards.last[1] += " #{line[1..]}"
      else
        cards << [index + 1, line]
      end
    end
    number, card = cards.find { |_, words| words.match?(/\A[RCL]/i) && words.split.size < 4 }
    card && [number, card.split.join(" ")]
  end
end
