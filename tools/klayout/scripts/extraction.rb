# The extraction as NLE writes it: a SPICE netlist that lvs reads back as it was meant. KLayout's
# writer escapes net names but writes cell names as they are, and its reader takes some
# characters of a cell name for the card's own syntax ("a=b" is no netlist at all, "res(2)"
# becomes the cell RES with a net "(2)"): such a cell is refused with one line, and the file is
# read back after writing, so that NLE never reports a netlist that lvs cannot read.
module Korax
  # What ends a name or starts a parameter, a group or a quoted word on a .SUBCKT line.
  SPICE_SYNTAX = /[\s=(),"';]/

  # The netlist written under the temporary name of the result final, and read back.
  def self.write_spice(netlist, results, final, title)
    netlist.each_circuit do |circuit|
      bad = circuit.name[SPICE_SYNTAX] or next
      stop("the layout's cell #{circuit.name} cannot be named in a SPICE netlist " \
           "(#{bad.match?(/\s/) ? "a blank" : "\"#{bad}\""} in its name); rename the cell in the layout")
    end
    writer = RBA::NetlistSpiceWriter.new
    writer.use_net_names = true
    writer.with_comments = false
    path = results.for_klayout(final)
    netlist.write(path, writer, title)
    # A write that the disk refused, and that KLayout lost, is said as such.
    results.written?(final)
    read_back(netlist, path, shown(final))
    path
  end

  # The file as the SPICE reader takes it: every circuit with its pins and devices.
  def self.read_back(netlist, path, shown_as)
    written = RBA::Netlist.new
    begin
      written.read(path, RBA::NetlistSpiceReader.new)
    rescue StandardError
      stop("#{shown_as} as written cannot be read back as a SPICE netlist")
    end
    shape = lambda do |list|
      list.each_circuit.map { |c| [c.name.upcase(:ascii), c.pin_count, c.each_device.count] }.sort
    end
    shape.call(written) == shape.call(netlist) or
      stop("#{shown_as} as written reads back as another netlist (a cell's name holds SPICE syntax); " \
           "rename the cell in the layout")
  end

  # The top circuit's pins that the deck made after the moment the extraction was taken (a kit's
  # deck makes them as it simplifies the netlist, after aligning it with the schematic), given
  # to the taken extraction by their nets' names; an extraction with pins of its own keeps them.
  def self.take_top_pins(taken, final)
    final.each_circuit do |circuit|
      next unless circuit.each_parent.count == 0 && circuit.pin_count > 0
      target = taken.circuit_by_name(circuit.name) or next
      next unless target.pin_count == 0
      circuit.each_pin do |pin|
        net = target.net_by_name(circuit.net_for_pin(pin)&.name || pin.name) or next
        target.connect_pin(target.create_pin(pin.name), net)
      end
    end
    taken
  end
end
