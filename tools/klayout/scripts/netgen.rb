# lvs's second comparison, by netgen (Debian's netgen-lvs), of the same extraction against the
# same schematic. netgen is given copies of both netlists as it reads them (a title line first,
# includes written in, since it ignores .INC; the top circuits under fixed names, so that no name
# of the user's reaches its Tcl command line), a setup file (the kit's, or one made here that
# pairs the device classes as KLayout's comparison pairs them, takes control.lvs's tolerances,
# compares the parameters KLayout compares and merges no devices on either side), and its verdict
# is read from the JSON it writes, never from its status, which is 0 whatever it finds. A
# comparison is known by its key (what netgen is given, and netgen's version), so that a kept
# one serves for exactly the same comparison only. Pure Ruby: NLE and lvs run it under KLayout,
# lvs under plain Ruby as well.
require "digest/sha2"
require "fileutils"
require "json"
require "open3"
require "tmpdir"
require_relative "verdict"

module Korax
  module Netgen
    # Debian's name for netgen, which is also the program's: a "netgen" on PATH may be
    # Debian's mesh generator of that name.
    PACKAGE = "netgen-lvs"
    LAYOUT_TOP = "korax_layout"
    SCHEMATIC_TOP = "korax_schematic"
    INCLUDE = /\A\.inc(?:lude)?\s+(?:"([^"]*)"|'([^']*)'|(\S+))\s*\z/i
    # What a name must be to stand in braces in a Tcl file: no blank, brace or backslash.
    TCL_WORD = /\A[^\s{}\\]+\z/
    # The parameters that KLayout's comparison compares, by the card's letter, as netgen names
    # them (the value of an R, C or L card is its "value").
    COMPARED = { "M" => %w[w l], "R" => %w[value], "C" => %w[value], "L" => %w[value], "D" => %w[a p],
                 "Q" => %w[ae] }.freeze
    # The class of a card without a model, as KLayout's reader names it.
    BARE = { "R" => "RES", "C" => "CAP", "L" => "IND" }.freeze
    # KLayout's unit of a compared parameter in SI, where it is not the SI unit itself: a MOS's W
    # and L in micrometres, a diode's area and a bipolar's emitter area in square micrometres,
    # a diode's perimeter in micrometres. netgen reads a card's values in SI ("0.65U" is 6.5e-7),
    # while control.lvs's tolerances and KLayout's rows are in these units.
    KLAYOUT_UNITS = { "M" => { "w" => 1e-6, "l" => 1e-6 }, "D" => { "a" => 1e-12, "p" => 1e-6 },
                      "Q" => { "ae" => 1e-12 } }.freeze

    def self.klayout_unit(letter, property)
      KLAYOUT_UNITS.fetch(letter.to_s.upcase, {}).fetch(property.to_s.downcase, 1.0)
    end

    # A device class of one netlist: netgen's name for it, KLayout's (by which the two sides
    # pair), the card's letter, and the properties its cards give (name => values).
    DeviceClass = Struct.new(:name, :key, :letter, :properties)

    # The outcome: matched, the circuits netgen compared (verdict.rb's, with the rows of what
    # differs), netgen's report for the log, the JSON report it was read from, and the key of
    # the comparison (nil where it is not to be kept).
    Result = Struct.new(:matched, :circuits, :report, :json, :key) do
      def differing
        circuits.reject { |circuit| circuit.status == :match }
      end
    end

    class Failed < StandardError; end

    def self.program(path = ENV["PATH"].to_s)
      path.split(File::PATH_SEPARATOR).each do |dir|
        candidate = File.join(dir, PACKAGE)
        return candidate if File.file?(candidate) && File.executable?(candidate)
      end
      nil
    end

    # The netlist's lines as netgen is to read them: a title line first, line 1 (the file's own
    # title) a comment, the files it includes written in where they are named (nested, each found
    # by find beside the file that names it), every .END but the last left out. top renames the
    # subcircuit named top_name (found without regard to case) to top.
    def self.netlist_lines(path, find, top_name, top, title)
      body = included(path, find, [], first: true)
      last_end = body.rindex { |line| line.strip.casecmp?(".end") }
      body = body.each_with_index.reject { |line, index| line.strip.casecmp?(".end") && index != last_end }.map(&:first)
      renamed = body.map do |line|
        # Only control lines can name the top circuit; the others (most of a netlist) pass as they are.
        next line unless line.lstrip.start_with?(".")
        words = line.strip.split(/\s+/)
        keyword = words[0].to_s.downcase
        if %w[.subckt .ends].include?(keyword) && words[1].to_s.casecmp?(top_name)
          ([words[0], top] + words[2..]).join(" ")
        else
          line
        end
      end
      ["* #{title}"] + renamed
    end

    def self.lines(path)
      File.binread(path).split(/\r?\n/, -1).tap { |l| l.pop if l.last&.empty? }
    end

    def self.included(path, find, seen, first: false)
      raise Failed, "#{File.basename(path)} includes itself" if seen.include?(File.expand_path(path))
      seen += [File.expand_path(path)]
      lines(path).each_with_index.flat_map do |line, index|
        next ["* #{line}"] if first && index == 0
        next [line] unless line.match?(/\A\s*\.inc/i) # most lines, at a glance
        include = line.strip.match(INCLUDE) or next [line]
        name = include[1] || include[2] || include[3]
        found = find.call(File.dirname(path), name) or raise Failed, "#{name}, which #{File.basename(path)} includes, is not found"
        included(found, find, seen).reject { |l| l.strip.casecmp?(".end") }
      end
    end

    # The device classes that the cards of the lines use, by netgen's name.
    def self.device_classes(lines)
      classes = {}
      cards(lines).each do |card|
        words = card.split(/\s+/)
        letter = words[0][0].upcase
        next unless COMPARED.key?(letter)
        positional = words.drop(1).take_while { |word| !word.include?("=") }
        parameters = words.drop(1 + positional.size).map { |word| word.split("=", 2) }.select { |_, v| v }
        name, value = class_of(letter, positional)
        next unless name
        device_class = classes[name] ||= DeviceClass.new(name, key_of(letter, name), letter, {})
        parameters.each { |key, v| (device_class.properties[key.downcase] ||= []) << v }
        (device_class.properties["value"] ||= []) << value if value
      end
      classes
    end

    # A card's class (netgen's name) and, for an R, C or L, its value.
    def self.class_of(letter, positional)
      case letter
      when "M" then [positional[4], nil]
      when "D" then [positional[2], nil]
      when "Q" then [positional.size > 4 ? positional[4] : positional[3], nil]
      else
        value = positional[2]
        [positional[3] || letter.downcase, value]
      end
    end

    def self.key_of(letter, name)
      name == letter.downcase && BARE[letter] ? BARE[letter] : name.upcase
    end

    # The card that each of netgen's device names stands for, by the lines netgen read: netgen
    # names a device by its class and the card's name without its letter (M$1 of class
    # nfet_03v3 is nfet_03v3$1, X1 of subcircuit inv is inv1).
    def self.device_names(lines)
      cards(lines).each_with_object({}) do |card, names|
        words = card.split(/\s+/)
        letter = words[0][0].upcase
        positional = words.drop(1).take_while { |word| !word.include?("=") }
        device_class = letter == "X" ? positional.last : class_of(letter, positional).first
        names["#{device_class}#{words[0][1..]}"] = words[0] if device_class
      end
    end

    COMMENT_AT_END = /\s[;$]\s.*\z/

    # The cards of a netlist, continuation lines joined, without comments and control lines. A
    # continuation line continues what it follows: those that go on a control line (the pins
    # of a .SUBCKT) are not a card's.
    def self.cards(lines)
      cards = []
      card = false
      lines.each do |raw|
        line = (raw.match?(COMMENT_AT_END) ? raw.sub(COMMENT_AT_END, "") : raw).strip
        next if line.empty? || line.start_with?("*")
        if line.start_with?("+")
          cards[-1] = "#{cards[-1]} #{line[1..].strip}" if card
        elsif line.start_with?(".")
          card = false
        else
          cards << line
          card = true
        end
      end
      cards
    end

    # A number as SPICE writes it ("1.5K", "0.65U", "2e-3"), nil for anything else.
    SCALES = { "T" => 1e12, "G" => 1e9, "MEG" => 1e6, "K" => 1e3, "M" => 1e-3, "U" => 1e-6, "N" => 1e-9,
               "P" => 1e-12, "F" => 1e-15 }.freeze
    def self.number(text)
      found = text.to_s.match(/\A([-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?)(meg|[tgkmunpf])?/i) or return nil
      found[1].to_f * (found[2] ? SCALES[found[2].upcase] : 1)
    end

    # The setup that lvs makes where control.lvs names none: every class of the layout paired
    # with the schematic's class that KLayout pairs it with, the properties KLayout compares
    # compared (to one part in a million, or to the tolerance of a .tol line) and the others
    # left out, no series or parallel merging, and source and drain of a MOS alike.
    def self.setup(layout_classes, schematic_classes, tolerances)
      lines = ["# made by lvs for this comparison", "permute default"]
      pairs(layout_classes.values, schematic_classes.values).each do |first, second|
        next unless [first, second].all? { |c| c.name.match?(TCL_WORD) }
        pair = [["-circuit1", first], ["-circuit2", second]]
        lines << "equate classes {-circuit1 #{first.name}} {-circuit2 #{second.name}}"
        compared = COMPARED.fetch(first.letter)
        others = (first.properties.keys | second.properties.keys).reject { |p| compared.include?(p) }.grep(TCL_WORD)
        slops = compared.map do |property|
          values = [first, second].flat_map { |c| c.properties[property].to_a }.map { |v| number(v) }.compact
          "{#{property} #{format("%g", slop(tolerances, first, property, values))}}"
        end
        pair.each do |circuit, device_class|
          which = "{#{circuit} #{device_class.name}}"
          lines << "property #{which} series disable" << "property #{which} parallel disable"
          lines << "property #{which} delete #{others.join(" ")}" unless others.empty?
          lines << "property #{which} tolerance #{slops.join(" ")}"
        end
      end
      lines.join("\n") + "\n"
    end

    # The classes of the two sides paired by KLayout's name, letter case aside; of those left, a
    # class that is the only one of its kind on each side (a kit's reader gives the schematic's
    # bare R card the kit's resistor class) pairs with its like.
    def self.pairs(first, second)
      named = first.filter_map { |a| (b = second.find { |c| c.key.casecmp?(a.key) }) && [a, b] }
      left = [first - named.map(&:first), second - named.map(&:last)]
      by_kind = left.map { |side| side.group_by(&:letter) }
      kinds = by_kind[0].select { |letter, list| list.size == 1 && by_kind[1][letter]&.size == 1 }.keys
      named + kinds.map { |letter| [by_kind[0][letter][0], by_kind[1][letter][0]] }
    end

    # netgen's tolerance of a property: a fraction of the value. An absolute tolerance, given in
    # KLayout's unit of the parameter (a MOS's W in micrometres), is the fraction it makes of the
    # largest value in SI, so that netgen is never the more lenient.
    def self.slop(tolerances, device_class, property, values)
      given = tolerances.reverse.find do |t|
        t.device_class.casecmp?(device_class.key) &&
          (t.parameter.casecmp?(property) || (property == "value" && t.parameter.casecmp?(device_class.letter)))
      end
      return 1e-6 unless given
      return given.relative if given.relative.positive?
      largest = values.map(&:abs).max.to_f
      absolute = given.absolute * klayout_unit(device_class.letter, property)
      largest.positive? ? [absolute / largest, 1e-6].max : 1e-6
    end

    # netgen's JSON report read as the verdict: a Result, or Failed when it is not one. names:
    # for the layout and the schematic, the cards' names by netgen's names of the devices (those
    # not there are shown as netgen names them).
    def self.read_report(text, names = [{}, {}])
      entries = JSON.parse(text)
      raise Failed, "its report holds no comparison" unless entries.is_a?(Array)
      circuits = entries.map { |entry| circuit_of(entry, names) }
      # netgen checks no circuit without devices: nothing compared is no match.
      if circuits.empty?
        circuits << Verdict::Circuit.new(layout: nil, schematic: nil, status: :mismatch, rows: [],
                                         reasons: ["netgen compared nothing (a circuit without devices)"])
      end
      Result.new(circuits.all? { |circuit| circuit.status == :match }, circuits, nil)
    rescue JSON::ParserError, TypeError, NoMethodError, ArgumentError
      raise Failed, "its report is not one that netgen writes"
    end

    NO_PARTNER = /\A\((no matching (element|net|instance|pin)|no pins)\)\z/

    def self.circuit_of(entry, names)
      raise TypeError unless entry.is_a?(Hash)
      layout, schematic = Array(entry["name"]).map(&:to_s)
      rows = class_rows(entry["devices"])
      unpartnered(entry["badnets"]).each { |side, name| rows << row("net", *sides(side, name), :no_partner) }
      unpartnered(entry["badelements"]).each do |side, name|
        rows << row("device", *sides(side, names[side].fetch(name, name)), :no_partner)
      end
      rows.concat(property_rows(entry["properties"], names))
      rows.concat(pin_rows(entry["pins"]))
      reasons = []
      nets = Array(entry["nets"])
      if nets.size == 2 && nets[0] != nets[1]
        reasons << "netgen counts #{nets[0]} nets in the layout, #{nets[1]} in the schematic"
      end
      Verdict::Circuit.new(layout: layout, schematic: schematic, rows: rows, reasons: reasons,
                           status: rows.empty? && reasons.empty? ? :match : :mismatch)
    end

    # netgen's table of device classes, a row a class pair: a class that one side has and the
    # other has not, or not as often.
    def self.class_rows(devices)
      first, second = devices.is_a?(Array) ? devices : [[], []]
      Array(first).zip(Array(second)).filter_map do |(a, a_count), (b, b_count)|
        a = nil if a.to_s.match?(NO_PARTNER)
        b = nil if b.to_s.match?(NO_PARTNER)
        next if a && b && a_count.to_i == b_count.to_i
        row("device", a && "#{a} (#{a_count.to_i} of the class)", b && "#{b} (#{b_count.to_i} of the class)",
            a && b ? :mismatch : :no_partner)
      end
    end

    # Devices paired whose properties differ, each property with both values, in KLayout's units
    # as KLayout's rows give them where the card is known. netgen pairs a property of the two
    # sides whatever its letter case (KLayout writes W, a kit's netlist w), and names it as the
    # side that has it first.
    def self.property_rows(properties, names)
      Array(properties).map do |pair|
        (a, a_values), (b, b_values) = pair
        cards = [names[0][a.to_s], names[1][b.to_s]]
        letter = cards.compact.first.to_s[0]
        a_values = a_values.to_h.transform_keys(&:to_s)
        b_values = b_values.to_h.transform_keys(&:to_s)
        named = (a_values.keys + b_values.keys).uniq(&:downcase)
        reasons = named.map do |property|
          value = lambda do |values|
            text = values.find { |key, _| key.casecmp?(property) }&.last or next "none"
            number = letter && Float(text, exception: false)
            number ? format("%g", number / klayout_unit(letter, property)) : text
          end
          "#{property}: #{value.call(a_values)} in the layout, #{value.call(b_values)} in the schematic"
        end
        row("device", cards[0] || a.to_s, cards[1] || b.to_s, :values_differ, reasons)
      end
    end

    # The top circuit's pins by name, in netgen's pairing. A side without pins (korax1 wraps the
    # schematic as a subcircuit without any) leaves the other side's pins uncompared, as
    # KLayout's comparison leaves them.
    def self.pin_rows(pins)
      return [] unless pins.is_a?(Array) && pins.size == 2
      a_pins, b_pins = pins.map { |side| Array(side).map(&:to_s) }
      return [] if [a_pins, b_pins].any? { |side| side.grep_v(NO_PARTNER).empty? }
      a_pins.zip(b_pins).filter_map do |a, b|
        a = nil if a&.match?(NO_PARTNER)
        b = nil if b&.match?(NO_PARTNER)
        next if a && b && a.casecmp?(b)
        row("pin", a, b, a && b ? :mismatch : :no_partner)
      end
    end

    # The named nets or devices of netgen's fragments that found no partner, with their side.
    def self.unpartnered(groups)
      found = []
      Array(groups).each do |group|
        Array(group).each_with_index do |side, index|
          Array(side).each do |entry|
            name = Array(entry).first.to_s
            found << [index, name] unless name.empty? || name.match?(NO_PARTNER)
          end
        end
      end
      found.uniq
    end

    def self.sides(side, name)
      side.zero? ? [name, nil] : [nil, name]
    end

    def self.row(kind, layout, schematic, status, reasons = [])
      Verdict::Row.new(kind: kind, layout: layout, schematic: schematic, status: status, reasons: reasons)
    end

    # What netgen found to differ, for a screen of width columns: set in below the line that
    # says netgen's verdict, apart from KLayout's rows.
    def self.screen_lines(result, width)
      Verdict.screen_lines(result.differing, width - 4).map { |line| "    #{line}" }
    end

    # What netgen is given for one comparison: the two netlists as it reads them and the setup
    # file's text; and the top circuits' names for the user.
    Inputs = Struct.new(:layout, :schematic, :setup, :layout_top, :schematic_top)

    # netgen's inputs for the extraction (its circuit layout_top) against the schematic (its
    # subcircuit schematic_top); setup: the kit's setup file, or nil for one made here. find
    # looks up an included file beside the one that names it. Raises Failed.
    def self.inputs(extraction:, layout_top:, schematic:, schematic_top:, setup:, tolerances:, find:)
      layout = netlist_lines(extraction, find, layout_top, LAYOUT_TOP, "the extraction, for netgen")
      reference = netlist_lines(schematic, find, schematic_top, SCHEMATIC_TOP, "the schematic, for netgen")
      # Where one top circuit has no pins (korax1 wraps the schematic as a subcircuit without
      # any), the other's are not compared (pin_rows), and netgen is given neither side's: it
      # pairs a top circuit's pins that have no partner one at a time, seconds for a layout
      # whose thousands of nets are labelled.
      if top_pins(layout, LAYOUT_TOP).empty? || top_pins(reference, SCHEMATIC_TOP).empty?
        layout = without_top_pins(layout, LAYOUT_TOP)
        reference = without_top_pins(reference, SCHEMATIC_TOP)
      end
      text = setup ? File.binread(setup) : setup(device_classes(layout), device_classes(reference), tolerances)
      Inputs.new("#{layout.join("\n")}\n".b, "#{reference.join("\n")}\n".b, text.b, layout_top, schematic_top)
    rescue SystemCallError => e
      raise Netgen.could_not_run(e)
    end

    # A system call's error as netgen's failure, without Ruby's own part of the message.
    def self.could_not_run(error)
      Failed.new("netgen could not run (#{error.message.sub(/ @ .*\z/, "")})")
    end

    # The first and last line of the top circuit's .SUBCKT card (continuation lines and all).
    def self.top_card(lines, top)
      first = lines.index do |line|
        words = line.strip.split(/\s+/)
        words[0].to_s.casecmp?(".subckt") && words[1] == top
      end
      return nil unless first
      last = first
      last += 1 while lines[last + 1]&.lstrip&.start_with?("+")
      [first, last]
    end

    # The words of the top circuit's card after its name: pins, then parameters.
    def self.top_words(lines, first, last)
      lines[first..last].map { |line| line.strip.delete_prefix("+") }.join(" ").split(/\s+/).drop(2)
    end

    def self.top_pins(lines, top)
      first, last = top_card(lines, top)
      return [] unless first
      top_words(lines, first, last).take_while { |word| !word.include?("=") && !word.casecmp?("params:") }
    end

    # The lines with the top circuit's card left without pins, its parameters kept.
    def self.without_top_pins(lines, top)
      first, last = top_card(lines, top)
      return lines unless first
      parameters = top_words(lines, first, last).drop(top_pins(lines, top).size)
      lines[0...first] + [[lines[first].strip.split(/\s+/)[0], top, *parameters].join(" ")] + lines[(last + 1)..]
    end

    # The netgen that the program runs, as it names itself when it starts; nil for one that
    # does not.
    def self.version(program)
      output, = Open3.capture2e(program, "-batch", "quit", stdin_data: "")
      named(output)
    rescue SystemCallError
      nil
    end

    # netgen's name for itself in what it writes ("Netgen 1.5.133 compiled on ...").
    def self.named(output)
      output.b[/^Netgen \S+[^\n]*/]
    end

    # What a comparison is known by: what netgen is given and the netgen that compares; nil for
    # a netgen of no known version, whose comparison is never taken for another's.
    def self.key(inputs, version)
      return nil unless version
      digest = Digest::SHA256.new
      [version, inputs.layout, inputs.schematic, inputs.setup].each { |text| digest << "#{text.bytesize}\n" << text.b }
      digest.hexdigest
    end

    # A comparison's parts in a kept run, by name: its key, its JSON report and its report.
    KEPT = { key: "netgen key", json: "netgen json", report: "netgen report" }.freeze

    def self.kept_parts(result)
      result.key ? KEPT.to_h { |field, part| [part, result[field].to_s.b] } : {}
    end

    # netgen's comparison of the inputs, started in the background; served from kept (a kept
    # run's parts) instead when they hold the comparison of the very same inputs by this netgen.
    # netgen is asked for its version only then: a comparison made here is known by the version
    # that netgen names when it runs it.
    class Comparison
      # listed: told what a run cut short must not leave ("temp" the folder that netgen works in,
      # before anything is written there; "child" netgen's process, once started).
      def initialize(program, inputs, kept = nil, listed: nil)
        @inputs = inputs
        @listed = listed
        if kept && kept[KEPT[:json]] && kept[KEPT[:report]]
          key = Netgen.key(inputs, Netgen.version(program))
          @kept = kept if key && kept[KEPT[:key]] == key
        end
        start(program) unless @kept
      end

      # The Result, once netgen has ended; raises Failed when it ended without a report.
      def result
        return Netgen.result_of(@kept[KEPT[:json]], @kept[KEPT[:report]], @inputs, @kept[KEPT[:key]]) if @kept
        Process.wait(@pid)
        output = File.binread(File.join(@dir, "output.txt"))
        json = File.join(@dir, "report.json")
        unless File.size?(json)
          why = output.lines.map(&:strip).find { |l| l.match?(/error|cannot|unable|strange|no such/i) }
          raise Failed, "netgen wrote no report#{why ? " (#{why})" : ""}"
        end
        report = File.join(@dir, "report.txt")
        Netgen.result_of(File.binread(json), output + (File.file?(report) ? File.binread(report) : "".b), @inputs,
                         Netgen.key(@inputs, Netgen.named(output)))
      rescue SystemCallError => e
        raise Netgen.could_not_run(e)
      ensure
        FileUtils.rm_rf(@dir) if @dir
      end

      private

      def start(program)
        @dir = Dir.mktmpdir("korax-netgen")
        @listed&.call("temp", @dir)
        { "layout.spice" => @inputs.layout, "schematic.spice" => @inputs.schematic,
          "setup.tcl" => @inputs.setup }.each { |name, text| File.binwrite(File.join(@dir, name), text) }
        @pid = Process.spawn(program, "-batch", "lvs", "layout.spice #{LAYOUT_TOP}", "schematic.spice #{SCHEMATIC_TOP}",
                             "setup.tcl", "report.txt", "-json",
                             chdir: @dir, in: File::NULL, %i[out err] => File.join(@dir, "output.txt"))
        @listed&.call("child", @pid.to_s)
      rescue SystemCallError => e
        FileUtils.rm_rf(@dir)
        raise Netgen.could_not_run(e)
      end
    end

    # The Result of netgen's JSON report and report, its top circuits under the names they have
    # for the user.
    def self.result_of(json, report, inputs, key)
      # The cards' names are looked for only where netgen names a device (rarely on a match).
      texts = [inputs.layout, inputs.schematic]
      result = read_report(json, Hash.new { |names, side| names[side] = device_names(texts[side].split("\n")) })
      result.circuits.each do |circuit|
        circuit.layout = inputs.layout_top if circuit.layout == LAYOUT_TOP
        circuit.schematic = inputs.schematic_top if circuit.schematic == SCHEMATIC_TOP
      end
      result.report = report
      result.json = json
      result.key = key
      result
    end
  end
end
