# KLayout's comparison of two netlists as the verdict's data (verdict.rb): its cross reference
# turned into circuits and rows, each row keeping the comparison's own pair for the page's
# picture.
require_relative "verdict"
require_relative "lvsdbreasons"

module Korax
  DEVICE_LETTERS = { "RES" => "R", "CAP" => "C", "IND" => "L", "DIODE" => "D" }.freeze
  # A kit's device classes have names of their own: their kind gives the letter.
  KIND_LETTERS = { "Resistor" => "R", "Capacitor" => "C", "Inductor" => "L", "Diode" => "D", "MOS" => "M",
                   "BJT" => "Q" }.freeze

  # Terminals that a kind of device may swap: they count as one where devices are paired.
  SWAPPED_TERMINALS = { "Resistor" => %w[A B], "Capacitor" => %w[A B], "Inductor" => %w[A B], "MOS" => %w[S D] }.freeze

  # "MOS" for a MOS transistor's class, and so on; nil for a class of a kind of its own.
  def self.device_kind(device_class)
    device_class.class.name.to_s[/\ARBA::DeviceClass(Resistor|Capacitor|Inductor|Diode|MOS|BJT)/, 1]
  end

  # A device as the netlist names it: R1, R$1 (the reader keeps the name without its letter).
  def self.device_text(device)
    return nil unless device
    kind = device_kind(device.device_class)
    letter = DEVICE_LETTERS.fetch(device.device_class.name.upcase) { KIND_LETTERS.fetch(kind, "") }
    values = device.device_class.parameter_definitions.select(&:is_primary?).map do |definition|
      "#{definition.name}=#{format("%g", device.parameter(definition.id))}"
    end
    "#{letter}#{device.expanded_name} (#{([device.device_class.name] + values).join(" ")})"
  end

  # The comparison's cross reference as the verdict's circuits, each with a row per net, pin
  # (where a pin differs), device and instance; source holds the comparison's pair. reasons:
  # the comparison's own words on each circuit pair, by the pair's names (LvsdbReasons).
  def self.comparison(cross, reasons = {})
    circuits = []
    cross.each_circuit_pair do |pair|
      rows = []
      cross.each_net_pair(pair) { |net| rows << comparison_row("net", net, net.first&.expanded_name, net.second&.expanded_name) }
      rows.concat(pin_rows(cross, pair))
      cross.each_device_pair(pair) do |device|
        rows << comparison_row("device", device, device_text(device.first), device_text(device.second))
      end
      pair_differing_devices(cross, rows)
      cross.each_subcircuit_pair(pair) do |sub|
        rows << comparison_row("instance", sub, sub.first&.expanded_name, sub.second&.expanded_name)
      end
      names = [pair.first&.name, pair.second&.name]
      circuits << Verdict::Circuit.new(layout: names[0], schematic: names[1], status: pair_status(pair),
                                       reasons: reasons.fetch(names, []), rows: rows, source: pair)
    end
    circuits
  end

  # The verdict's circuits of the comparison in a results database (a LayoutVsSchematic). Where
  # they differ, the comparison's reasons are read from the database as written at written;
  # before it is written (a deck's own report is, when the deck ends), from a scratch copy
  # among the results, beside the result named beside.
  def self.database_comparison(database, matched, written: nil, results: nil, beside: nil)
    return comparison(database.xref) if matched
    unless written
      written = results.temporary("#{beside}.reasons")
      database.write(written)
    end
    comparison(database.xref, LvsdbReasons.read(written))
  end

  def self.comparison_row(kind, pair, layout, schematic)
    status = pair_status(pair)
    reasons = status == :values_differ ? value_differences(pair.first, pair.second) : []
    Verdict::Row.new(kind: kind, layout: layout, schematic: schematic, status: status, reasons: reasons, source: pair)
  end

  # A circuit's pins where one of them differs. A pin that one side lacks and that the
  # comparison accepts (a top circuit's) is no row.
  def self.pin_rows(cross, pair)
    pins = []
    cross.each_pin_pair(pair) { |pin| pins << pin }
    return [] if pins.all? { |pin| pin.status == RBA::NetlistCrossReference::Match }
    pins.reject { |pin| (pin.first.nil? || pin.second.nil?) && pin.status == RBA::NetlistCrossReference::Match }
        .map { |pin| comparison_row("pin", pin, pin.first&.expanded_name, pin.second&.expanded_name) }
  end

  # A layout's and a schematic's device, which the comparison paired or found alike.
  DevicePair = Struct.new(:first, :second)

  # Devices that the comparison left without a partner, one on each side, of the same class on
  # the same nets and apart only in their parameters: one row whose values differ.
  def self.pair_differing_devices(cross, rows)
    alone = rows.select { |row| row.kind == "device" && Verdict.unpartnered?(row) }
    schematic_only = alone.reject(&:layout).group_by { |row| place(cross, row.source.second, :schematic) }
    alone.select(&:layout).each do |row|
      device = row.source.first
      candidates = schematic_only.fetch(place(cross, device, :layout), [])
      partner, differences = candidates.lazy.map { |other| [other, value_differences(device, other.source.second)] }
                                       .find { |_, found| !found.empty? }
      next unless partner
      candidates.delete(partner)
      rows.delete(partner)
      row.source = DevicePair.new(device, partner.source.second)
      row.schematic = partner.schematic
      row.status = :values_differ
      row.reasons = differences
    end
  end

  # Where a device is: its class (letter case aside) and the nets of its terminals, by what
  # names them on both sides.
  def self.place(cross, device, side)
    device_class = device.device_class
    swapped = SWAPPED_TERMINALS.fetch(device_kind(device_class), [])
    terminals = device_class.terminal_definitions.map do |terminal|
      name = terminal.name.upcase
      [swapped.include?(name) ? swapped.join("/") : name, net_key(cross, device.net_for_terminal(terminal.id), side)]
    end
    [device_class.name.upcase, terminals.sort]
  end

  # A net by what names it on both sides: the schematic's net of the pair the comparison made
  # of it, else its own name in capitals (a net without a name matches nothing).
  def self.net_key(cross, net, side)
    return [:none, net.object_id] if net.nil?
    partner = cross.other_net_for(net)
    return [:paired, (side == :schematic ? net : partner).expanded_name] if partner
    net.name.to_s.empty? ? [:none, net.object_id] : [:named, net.name.upcase]
  end

  # The primary parameters in which two devices differ, each as "W: 0.65 in the layout, 0.75
  # in the schematic"; none when a device is missing. A parameter that one class lacks is left
  # out.
  def self.value_differences(layout, schematic)
    return [] unless layout && schematic
    layout.device_class.parameter_definitions.select(&:is_primary?).filter_map do |definition|
      other = schematic.device_class.parameter_definitions.find { |d| d.name.casecmp?(definition.name) } or next
      ours = layout.parameter(definition.id)
      theirs = schematic.parameter(other.id)
      next if ours == theirs
      shown = ["%g", "%.12g"].map { |f| [format(f, ours), format(f, theirs)] }.find { |a, b| a != b } or next
      "#{definition.name}: #{shown[0]} in the layout, #{shown[1]} in the schematic"
    end
  end

  # What the comparison says of a pair. A warning on a device is a parameter (or its class) that
  # differs; on a net, instance or circuit it is a pairing that the comparison made among several
  # that looked alike, which is a match all the same.
  def self.pair_status(pair)
    return :no_partner if pair.first.nil? || pair.second.nil?
    case pair.status
    when RBA::NetlistCrossReference::Match then :match
    when RBA::NetlistCrossReference::MatchWithWarning
      if !pair.is_a?(RBA::NetlistCrossReference::DevicePairData) then :alike
      elsif pair.first.device_class.name.casecmp?(pair.second.device_class.name) then :values_differ
      else :classes_differ
      end
    when RBA::NetlistCrossReference::Skipped then :skipped
    else :mismatch
    end
  end
end
