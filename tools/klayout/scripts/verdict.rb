# The verdict of a comparison of two netlists, worded for the screen, the summary line and the
# page's tables from plain data. Whatever compared them (KLayout's comparison, netgen's) hands
# over its rows in this shape; nothing here needs KLayout.
#
# A comparison is an Array of Verdict::Circuit, one per circuit pair, in the order shown:
#   Circuit.new(layout: "INV" or nil, schematic: "INV" or nil, status: :match, reasons: [], rows: [...])
# and each circuit holds its rows, one per net, pin, device and instance pair:
#   Row.new(kind: "net" | "pin" | "device" | "instance",
#           layout: "M$1 (NFET W=0.36 L=0.28)" or nil, schematic: "M1 (NFET W=0.4 L=0.28)" or nil,
#           status: :values_differ, reasons: ["W: 0.36 in the layout, 0.4 in the schematic"])
# layout and schematic are the texts shown for each side, nil for a side that has none.
# status is one of :match, :alike (paired among several that look alike, a match all
# the same), :values_differ, :classes_differ, :no_partner, :mismatch, :skipped (a circuit not
# compared, since one inside it does not match). reasons are the comparison's own words on why,
# each shown on a line of its own below the row or circuit. source is left to the comparison
# (its own objects, for a picture); it is not part of the verdict.
module Korax
  module Verdict
    Row = Struct.new(:kind, :layout, :schematic, :status, :reasons, :source, keyword_init: true)
    Circuit = Struct.new(:layout, :schematic, :status, :reasons, :rows, :source, keyword_init: true)

    # The word for a status; a circuit's pairing among several alike concerns its nets.
    def self.word(status, circuit: false)
      case status
      when :match then "match"
      when :alike then circuit ? "match (nets paired among several alike)" : "match (one of several alike)"
      when :values_differ then "values differ"
      when :classes_differ then "classes differ"
      when :no_partner then "no partner"
      when :skipped then "not compared (a circuit inside does not match)"
      else "MISMATCH"
      end
    end

    # A pair that corresponds: a match, or one of several alike; "values differ" and the rest do not.
    def self.matched?(pair)
      !pair.layout.nil? && !pair.schematic.nil? && %i[match alike].include?(pair.status)
    end

    # Whether the comparisons match together: KLayout's, and the second one (anything that
    # answers matched, netgen's) where there is one. The status of lvs follows it.
    def self.together(matched, second)
      matched && (second.nil? || second.matched) ? true : false
    end

    def self.unpartnered?(pair)
      pair.layout.nil? || pair.schematic.nil?
    end

    # "3 of 4 nets and 2 of 2 devices match": of each kind the pairs that correspond, out of the
    # larger of the two sides' counts (4 nets a side that do not correspond are "0 of 4"). Pins
    # are counted where the comparison has rows of them.
    def self.counts(circuits)
      rows = circuits.flat_map(&:rows)
      kinds = %w[net device]
      kinds << "pin" if rows.any? { |row| row.kind == "pin" }
      counts = kinds.map do |kind|
        pairs = rows.select { |row| row.kind == kind }
        sides = [pairs.count(&:layout), pairs.count(&:schematic)]
        "#{pairs.count { |pair| matched?(pair) }} of #{sides.max} #{kind}s"
      end
      "#{counts[0..-2].join(", ")} and #{counts.last} match"
    end

    # The verdict in a line, for the screen and the page.
    def self.line(matched, layout_top, schematic_top)
      if matched
        "MATCH - the layout #{layout_top} is the schematic #{schematic_top}"
      else
        "MISMATCH - the layout #{layout_top} differs from the schematic #{schematic_top}"
      end
    end

    # The verdict with its counts (from counts): "MATCH - the layout 711XX is the schematic SS
    # (3 of 3 nets and 2 of 2 devices match)".
    def self.summary(matched, layout_top, schematic_top, counts)
      "#{line(matched, layout_top, schematic_top)} (#{counts})"
    end

    def self.title(circuit)
      "circuit #{side(circuit.layout)} = #{side(circuit.schematic)}: #{word(circuit.status, circuit: true)}"
    end

    SIDE = 11 # where the sides of a row begin: "  device   "
    REASON = 13 # where a reason begins, under the sides

    # The verdict on a screen of width columns: a line per circuit pair, below it one per net,
    # pin, device and instance, in columns as wide as the screen allows; a row whose sides do not
    # fit them takes two lines (the schematic's side below the layout's), broken between words.
    # Reasons follow what they explain, each on lines of its own.
    def self.screen_lines(circuits, width)
      circuits.flat_map do |circuit|
        lines = [title(circuit)]
        Array(circuit.reasons).each { |reason| lines.concat(wrapped(reason, width, " " * SIDE, " " * SIDE)) }
        rows = Array(circuit.rows)
        room = (width - 2 - 9 - 3 - 2 - rows.map { |row| word(row.status).size }.max.to_i) / 2
        sides = rows.map { |row| [side(row.layout), side(row.schematic)].map { |text| [text, columns(text)] } }
        fitting = sides.select { |pair| pair.all? { |_, size| size <= room } }
        first = fitting.map { |(_, size), _| size }.max.to_i
        second = fitting.map { |_, (_, size)| size }.max.to_i
        rows.zip(sides) do |row, ((layout, layout_size), (schematic, schematic_size))|
          verdict = word(row.status)
          if layout_size <= room && schematic_size <= room
            lines << "  #{pad(row.kind, 8)} #{layout}#{" " * (first - layout_size)} = " \
                     "#{schematic}#{" " * (second - schematic_size)}  #{verdict}"
          else
            lines.concat(wrapped(layout, width, "  #{pad(row.kind, 8)} ", " " * SIDE))
            below = wrapped(schematic, width, "#{" " * SIDE}= ", " " * REASON)
            below << (" " * REASON) if columns(below.last) + 2 + verdict.size > width
            below[-1] += "#{below.last.strip.empty? ? "" : "  "}#{verdict}"
            lines.concat(below)
          end
          Array(row.reasons).each { |reason| lines.concat(wrapped(reason, width, " " * REASON, " " * REASON)) }
        end
        lines.map { |line| readable(line) }
      end
    end

    def self.side(text)
      text.nil? ? "-" : shown(text)
    end

    # A circuit's table for the page: its title, and its rows without a partner first, otherwise
    # in the screen's order, as [kind, layout, schematic, verdict, reasons, corresponds].
    def self.table(circuit)
      ordered = Array(circuit.rows).each_with_index.sort_by { |row, index| [unpartnered?(row) ? 0 : 1, index] }
      cells = ordered.map do |row, _|
        [row.kind, readable(side(row.layout)), readable(side(row.schematic)), word(row.status),
         Array(row.reasons).map { |r| readable(r) }, matched?(row)]
      end
      [readable(title(circuit)), Array(circuit.reasons).map { |r| readable(r) }, cells]
    end

    # The circuits in the page's order: those without a partner first.
    def self.page_order(circuits)
      circuits.each_with_index.sort_by { |circuit, index| [unpartnered?(circuit) ? 0 : 1, index] }.map(&:first)
    end

    # A text as the screen gets it: its bytes as they are, whatever their encoding, so that
    # names of any netlist join into one line.
    def self.shown(text)
      text.to_s.b
    end

    # A text for the screen or a page: UTF-8 where its bytes are that, else its bytes as they are.
    def self.readable(text)
      decoded = text.to_s.dup.force_encoding(Encoding::UTF_8)
      decoded.valid_encoding? ? decoded : text.to_s.b
    end

    # The characters of a text: UTF-8 where its bytes are that, else one a byte.
    def self.characters(text)
      readable(text).chars
    end

    # The columns that a text takes on a terminal: one a character, none for a combining mark,
    # two for the wide characters of East Asian scripts.
    def self.columns(text)
      text = text.to_s
      return text.bytesize if text.ascii_only?
      characters(text).sum { |char| char_columns(char) }
    end

    def self.char_columns(char)
      return 1 if char.encoding == Encoding::BINARY
      return 0 if char.match?(/\p{Mn}|\p{Me}|\u200B/)
      WIDE.any? { |range| range.cover?(char.ord) } ? 2 : 1
    end

    WIDE = [0x1100..0x115F, 0x2E80..0x303E, 0x3041..0x33FF, 0x3400..0x4DBF, 0x4E00..0x9FFF, 0xA000..0xA4CF,
            0xAC00..0xD7A3, 0xF900..0xFAFF, 0xFE30..0xFE4F, 0xFF00..0xFF60, 0xFFE0..0xFFE6, 0x1F300..0x1F64F,
            0x1F900..0x1F9FF, 0x20000..0x3FFFD].freeze

    def self.pad(text, width)
      shown(text) + (" " * [width - columns(text), 0].max)
    end

    # The first characters of text that fit in width columns.
    def self.cut(text, width)
      taken = 0
      kept = characters(text).take_while { |char| (taken += char_columns(char)) <= width }
      shown(kept.join)
    end

    # text in lines of at most width columns, the first behind lead, the others behind indent,
    # broken between words; a word longer than a whole line is cut to fit and ends in "...".
    def self.wrapped(text, width, lead, indent)
      lines = []
      line = lead
      used = columns(lead)
      shown(text).split(" ").each do |word|
        room = width - indent.size
        size = columns(word)
        if size > room
          word = "#{cut(word, [room - 3, 1].max)}..."
          size = columns(word)
        end
        fresh = line == lead || line == indent
        if !fresh && used + 1 + size > width
          lines << line
          line = indent
          used = indent.size
          fresh = true
        end
        line += fresh ? word : " #{word}"
        used += fresh ? size : size + 1
      end
      lines << line
    end
  end
end
