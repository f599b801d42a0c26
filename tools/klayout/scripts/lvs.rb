# lvs: compares the netlist extracted from the layout with the schematic that the control file
# names (the wrapped netlist of korax1, subcircuit SS) and prints the verdict: each circuit, net
# and device with its partner or without one. Status 0 on a match, 1 on a mismatch, 2 when the
# comparison could not run.
load File.join(File.dirname(File.expand_path(__FILE__)), "common.rb")
require "tmpdir"

module Korax
  # What a control file holds: the schematic, its subcircuit, the parameter tolerances.
  Control = Struct.new(:path, :schematic, :subcircuit, :tolerances)
  Tolerance = Struct.new(:device_class, :parameter, :absolute, :relative, :text)

  def self.read_control(path)
    control = Control.new(path, nil, "SS", [])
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
      when ".tol"
        values.size == 3 or stop("#{where}: .tol takes a device class, a parameter and a tolerance")
        control.tolerances << read_tolerance(where, *values)
      when ".end"
        break
      else
        stop("#{where}: #{keyword} is not a control keyword (.sch, .subckt, .tol, .end)")
      end
    end
    control.schematic or stop("#{shown(path)} names no schematic (a line .sch FILE)")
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

  # The layout's name from the run file's ".ext LAYOUT.ext" line; nil when it has none.
  def self.layout_from_runfile(path)
    lines(path).each do |raw|
      keyword, value = raw.strip.split(/\s+/, 3)
      next unless keyword&.casecmp?(".ext")
      name = value.to_s.sub(/\.ext\z/i, "")
      return name.empty? ? nil : name
    end
    nil
  end

  # A copy of the schematic that the SPICE reader takes as meant: line 1 is the title and
  # becomes a comment, include files are named by their full host path (found without regard to
  # letter case, beside the schematic), and an .END before the last one (a simulator netlist
  # ends with its own .END, and the wrapping adds .ENDS and .END behind it) is dropped.
  def self.schematic_copy(schematic, directory)
    text = lines(schematic)
    last_end = text.rindex { |line| line.strip.casecmp?(".end") }
    copy = text.each_with_index.map do |line, index|
      stripped = line.strip
      if index == 0
        "* ".b + line
      elsif stripped.casecmp?(".end") && index != last_end
        "* ".b + line
      elsif (include = stripped.match(/\A\.inc(?:lude)?\s+(?:"([^"]*)"|'([^']*)'|(\S+))\s*\z/i))
        name = include[1] || include[2] || include[3]
        found = find(File.dirname(schematic), name) or
          stop("the schematic #{shown(schematic)} includes #{name}, which is not found")
        %(.INCLUDE "#{File.expand_path(found)}").b
      else
        line
      end
    end
    path = File.join(directory, "schematic.cir")
    File.binwrite(path, copy.join("\n") + "\n")
    path
  end

  def self.read_netlist(path, shown_as)
    netlist = RBA::Netlist.new
    netlist.read(path, RBA::NetlistSpiceReader.new)
    netlist
  rescue StandardError => e
    message = e.message.to_s.lines.first.to_s.strip.sub(/\s*in Netlist::read\z/, "")
    stop("cannot read #{shown_as}: #{message.gsub(path, shown_as)}")
  end

  # Leaves in the netlist only the circuit and the circuits it holds, so that other cells of the
  # layout, or subcircuits of an included model file that the schematic does not use, are not
  # taken for devices without a partner.
  def self.keep_tree(netlist, top)
    kept = {}
    pending = [top]
    until pending.empty?
      circuit = pending.pop
      next if kept[circuit.name]
      kept[circuit.name] = true
      circuit.each_child { |child| pending << child }
    end
    netlist.each_circuit.reject { |circuit| kept[circuit.name] }.each { |circuit| netlist.remove(circuit) }
  end

  def self.circuit_named(netlist, name)
    netlist.each_circuit.find { |circuit| circuit.name.casecmp?(name) }
  end

  # Tolerances replace the exact comparison of a device class's parameters. A class given a
  # tolerance for some parameters keeps comparing its other primary parameters, to one part in
  # a million; a class that neither netlist has is left alone.
  def self.apply_tolerances(tolerances, netlists)
    by_class = tolerances.group_by(&:device_class)
    netlists.each do |netlist|
      by_class.each do |class_name, given|
        device_class = netlist.device_class_by_name(class_name) or next
        given.each do |tolerance|
          device_class.has_parameter?(tolerance.parameter) or
            stop("the device class #{class_name} has no parameter #{tolerance.parameter} (.tol #{tolerance.text})")
        end
        compare = nil
        device_class.parameter_definitions.each do |definition|
          tolerance = given.reverse.find { |t| t.parameter.casecmp?(definition.name) }
          next unless tolerance || definition.is_primary?
          single = if tolerance
                     RBA::EqualDeviceParameters.new(definition.id, tolerance.absolute, tolerance.relative)
                   else
                     RBA::EqualDeviceParameters.new(definition.id, 0.0, 1e-6)
                   end
          compare = compare ? compare + single : single
        end
        device_class.equal_parameters = compare
      end
    end
  end

  # A device as the netlist names it: R1, R$1 (the reader keeps the name without its letter).
  def self.device_text(device)
    return "-" unless device
    letter = { "RES" => "R", "CAP" => "C", "IND" => "L", "DIODE" => "D" }.fetch(device.device_class.name.upcase, "")
    values = device.device_class.parameter_definitions.select(&:is_primary?).map do |definition|
      "#{definition.name}=#{format("%g", device.parameter(definition.id))}"
    end
    "#{letter}#{device.expanded_name} (#{([device.device_class.name] + values).join(" ")})"
  end

  def self.net_text(net)
    net ? net.expanded_name : "-"
  end

  def self.verdict_of(status, first, second)
    return "no partner" if first.nil? || second.nil?
    case status
    when RBA::NetlistCrossReference::Match then "match"
    when RBA::NetlistCrossReference::MatchWithWarning then "values differ"
    when RBA::NetlistCrossReference::Skipped then "not compared (a circuit inside has no partner)"
    else "MISMATCH"
    end
  end
end

Korax.adapter("lvs") do
  control_file = Korax.arg(1)
  netlist_file = Korax.arg(2)
  run_file = Korax.arg(3)

  control_path = Korax.find(Dir.pwd, control_file) or Korax.stop("control file #{control_file} not found")
  control = Korax.read_control(control_path)
  schematic = Korax.find(File.dirname(control_path), control.schematic) or
    Korax.stop("schematic #{control.schematic} named in #{Korax.shown(control_path)} not found")
  extracted = Korax.find(Dir.pwd, netlist_file) or
    Korax.stop("extracted netlist #{netlist_file} not found (the extraction of KORAX3 leaves it)")
  run = Korax.find(Dir.pwd, run_file) or Korax.stop("run file #{run_file} not found")
  layout_name = Korax.layout_from_runfile(run) || File.basename(netlist_file).sub(/\.[^.]*\z/, "")

  Dir.mktmpdir("korax-lvs") do |scratch|
    layout_netlist = Korax.read_netlist(extracted, Korax.shown(extracted))
    schematic_netlist = Korax.read_netlist(Korax.schematic_copy(schematic, scratch), Korax.shown(schematic))

    layout_top = Korax.circuit_named(layout_netlist, layout_name)
    unless layout_top
      tops = layout_netlist.each_circuit.select { |circuit| circuit.each_parent.count == 0 }
      tops.size == 1 or
        Korax.stop("#{Korax.shown(extracted)} holds no circuit #{layout_name} (the layout that #{Korax.shown(run)} names)")
      layout_top = tops.first
    end
    schematic_top = Korax.circuit_named(schematic_netlist, control.subcircuit) or
      Korax.stop("the schematic #{Korax.shown(schematic)} holds no subcircuit #{control.subcircuit}")

    Korax.keep_tree(layout_netlist, layout_top)
    Korax.keep_tree(schematic_netlist, schematic_top)
    Korax.apply_tolerances(control.tolerances, [layout_netlist, schematic_netlist])
    puts "lvs: layout #{layout_top.name} (#{Korax.shown(extracted)}) against schematic " \
         "#{Korax.shown(schematic)}, subcircuit #{schematic_top.name}"
    control.tolerances.each { |tolerance| puts "lvs: tolerance #{tolerance.text}" }

    comparer = RBA::NetlistComparer.new
    comparer.same_circuits(layout_top, schematic_top)
    cross = RBA::NetlistCrossReference.new
    matched = comparer.compare(layout_netlist, schematic_netlist, cross)

    nets_total = nets_matched = devices_total = devices_matched = 0
    cross.each_circuit_pair do |pair|
      circuit = Korax.verdict_of(pair.status, pair.first, pair.second)
      puts "circuit #{pair.first ? pair.first.name : "-"} = #{pair.second ? pair.second.name : "-"}: #{circuit}"
      rows = []
      cross.each_net_pair(pair) do |net|
        verdict = Korax.verdict_of(net.status, net.first, net.second)
        nets_total += 1
        nets_matched += 1 if verdict == "match"
        rows << ["net", Korax.net_text(net.first), Korax.net_text(net.second), verdict]
      end
      cross.each_device_pair(pair) do |device|
        verdict = Korax.verdict_of(device.status, device.first, device.second)
        devices_total += 1
        devices_matched += 1 if verdict == "match"
        rows << ["device", Korax.device_text(device.first), Korax.device_text(device.second), verdict]
      end
      cross.each_subcircuit_pair(pair) do |sub|
        rows << ["instance", sub.first ? sub.first.expanded_name : "-", sub.second ? sub.second.expanded_name : "-",
                 Korax.verdict_of(sub.status, sub.first, sub.second)]
      end
      width = rows.map { |row| row[1].size }.max.to_i
      second = rows.map { |row| row[2].size }.max.to_i
      rows.each { |kind, a, b, verdict| puts format("  %-8s %-*s = %-*s  %s", kind, width, a, second, b, verdict) }
    end

    counts = "#{nets_matched} of #{nets_total} nets and #{devices_matched} of #{devices_total} devices match"
    if matched
      puts "lvs: MATCH - the layout #{layout_top.name} is the schematic #{schematic_top.name} (#{counts})"
    else
      puts "lvs: MISMATCH - the layout #{layout_top.name} differs from the schematic #{schematic_top.name} (#{counts})"
    end
    exit(matched ? 0 : 1)
  end
end
