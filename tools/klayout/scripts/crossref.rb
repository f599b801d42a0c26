# KLayout's comparison of two netlists as the verdict's data (verdict.rb): its cross reference
# turned into circuits and rows, each row keeping the comparison's own pair for the page's
# picture.
require_relative "verdict"

module Korax
  DEVICE_LETTERS = { "RES" => "R", "CAP" => "C", "IND" => "L", "DIODE" => "D" }.freeze
  # A kit's device classes have names of their own: their kind gives the letter.
  KIND_LETTERS = { "Resistor" => "R", "Capacitor" => "C", "Inductor" => "L", "Diode" => "D", "MOS" => "M",
                   "BJT" => "Q" }.freeze

  # A device as the netlist names it: R1, R$1 (the reader keeps the name without its letter).
  def self.device_text(device)
    return nil unless device
    kind = device.device_class.class.name.to_s[/\ARBA::DeviceClass(Resistor|Capacitor|Inductor|Diode|MOS|BJT)/, 1]
    letter = DEVICE_LETTERS.fetch(device.device_class.name.upcase) { KIND_LETTERS.fetch(kind, "") }
    values = device.device_class.parameter_definitions.select(&:is_primary?).map do |definition|
      "#{definition.name}=#{format("%g", device.parameter(definition.id))}"
    end
    "#{letter}#{device.expanded_name} (#{([device.device_class.name] + values).join(" ")})"
  end

  # The comparison's cross reference as the verdict's circuits, each with a row per net, device
  # and instance; source holds the comparison's pair.
  def self.comparison(cross)
    circuits = []
    cross.each_circuit_pair do |pair|
      rows = []
      cross.each_net_pair(pair) { |net| rows << comparison_row("net", net, net.first&.expanded_name, net.second&.expanded_name) }
      cross.each_device_pair(pair) do |device|
        rows << comparison_row("device", device, device_text(device.first), device_text(device.second))
      end
      cross.each_subcircuit_pair(pair) do |sub|
        rows << comparison_row("instance", sub, sub.first&.expanded_name, sub.second&.expanded_name)
      end
      circuits << Verdict::Circuit.new(layout: pair.first&.name, schematic: pair.second&.name, status: pair_status(pair),
                                       reasons: [], rows: rows, source: pair)
    end
    circuits
  end

  def self.comparison_row(kind, pair, layout, schematic)
    Verdict::Row.new(kind: kind, layout: layout, schematic: schematic, status: pair_status(pair), reasons: [], source: pair)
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
