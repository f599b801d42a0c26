# What lvs refuses in a schematic before the SPICE reader sees it, because the reader would take
# it for something else: a file that is not text at all (it runs out of memory on some, or shows
# a line of binary), and a resistor, capacitor or inductor card without its value (read as 0, a
# mismatch with no word of the cause).
module Korax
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
