# The comparison as lvs and NLE's run for lvs make it: the schematic's copy that the SPICE
# reader takes as meant, the two netlists read, cut to the circuits compared, paired and given
# the control file's tolerances, and the lines that show the comparison and its verdict.
require_relative "lvsdeck"
require_relative "pages"
require_relative "results"
require_relative "schematic"
require_relative "crossref"
require_relative "extraction"
require_relative "netgen"

module Korax
  # A copy of the schematic that the SPICE reader takes as meant: line 1 is the title and
  # becomes a comment, include files are named by their full host path (found without regard to
  # letter case, beside the schematic), and an .END before the last one (a simulator netlist
  # ends with its own .END, and the wrapping adds .ENDS and .END behind it) is dropped.
  def self.schematic_copy(schematic, path)
    text = lines(schematic)
    check_schematic(schematic, text)
    last_end = text.rindex { |line| line.strip.casecmp?(".end") }
    copy = text.each_with_index.map do |line, index|
      stripped = line.strip
      if index == 0
        "* ".b + line
      elsif stripped.casecmp?(".end") && index != last_end
        "* ".b + line
      elsif (include = spice_include(line)) && include[1].nil?
        # An include by its full host path; a library's section (.lib) the reader passes over.
        found = find(File.dirname(schematic), include[0]) or
          stop("the schematic #{shown(schematic)} includes #{include[0]}, which is not found")
        %(.INCLUDE "#{File.expand_path(found)}").b
      else
        line
      end
    end
    on_disk("a copy of the schematic #{shown(schematic)}") { File.binwrite(path, copy.join("\n") + "\n") }
    path
  end

  def self.read_netlist(path, shown_as)
    netlist = RBA::Netlist.new
    netlist.read(path, RBA::NetlistSpiceReader.new)
    netlist
  rescue StandardError => e
    # The reader runs out of memory on some binary files.
    message = first_line(e) == "std::bad_alloc" ? "it is not a SPICE netlist" : first_line(e).gsub(path, shown_as)
    stop("cannot read #{shown_as}: #{message}")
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

  # A device class without regard to letter case, as the comparison pairs them: a kit's deck
  # names its classes in lower case, the SPICE reader gives the schematic's in capitals.
  def self.device_class_named(netlist, name)
    netlist.each_device_class.find { |device_class| device_class.name.casecmp?(name) }
  end

  # Tolerances replace the exact comparison of a device class's parameters. A class given a
  # tolerance for some parameters keeps comparing its other primary parameters, to one part in
  # a million; a class that neither netlist has is left alone.
  def self.apply_tolerances(tolerances, netlists)
    by_class = tolerances.group_by(&:device_class)
    netlists.each do |netlist|
      by_class.each do |class_name, given|
        device_class = device_class_named(netlist, class_name) or next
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


  # A line for each tolerance of the control file: used (with a kit's deck in place of the
  # deck's own for that class), or not used, since neither netlist has its device class.
  def self.tolerance_lines(tolerances, netlists, over = "")
    tolerances.map do |tolerance|
      if netlists.any? { |netlist| netlist && device_class_named(netlist, tolerance.device_class) }
        "lvs: tolerance #{tolerance.text}#{over}"
      else
        classes = netlists.compact.flat_map do |netlist|
          netlist.each_circuit.flat_map { |circuit| circuit.each_device.map { |device| device.device_class.name } }
        end.uniq
        "lvs: tolerance #{tolerance.text} not used: no device class #{tolerance.device_class} " \
          "(the devices are of #{classes.empty? ? "no class" : classes.join(", ")})"
      end
    end
  end

  # The layout's circuit: the one named as the layout, or the netlist's only top circuit.
  def self.layout_circuit(netlist, layout_name, source)
    found = circuit_named(netlist, File.basename(layout_name.tr("\\", "/")).sub(/\.gds\z/i, ""))
    return found if found
    tops = netlist.each_circuit.select { |circuit| circuit.each_parent.count == 0 }
    tops.size == 1 or stop("#{source} holds no circuit #{layout_name} and no single top circuit")
    tops.first
  end

  # What lvs compares and where its results go, gathered from the command line, the control
  # file and the run file. netgen: the program of the second comparison, netgen_setup its setup
  # file (nil: made by lvs), netgen_extraction the extraction it compares.
  Run = Struct.new(:control, :schematic, :run, :extraction, :layout, :layout_name, :lvsdb, :results,
                   :copy, :netgen, :netgen_setup, :netgen_extraction)

  # Pairs the layout's top circuit with the schematic's subcircuit in a deck's engine, and leaves
  # out what belongs to neither. Returns the two circuits' names.
  def self.pair_with_schematic(job, deck, engine)
    layout_netlist = engine.netlist
    reference = (engine.schematic rescue nil) or
      stop("the LVS deck #{shown(deck)} reads no schematic (it must call schematic($schematic))")
    layout_top = layout_circuit(layout_netlist, job.layout_name, "the extraction of #{shown(job.layout)}")
    schematic_top = circuit_named(reference, job.control.subcircuit) or
      stop("the schematic #{shown(job.schematic)} holds no subcircuit #{job.control.subcircuit}")
    keep_tree(layout_netlist, layout_top)
    keep_tree(reference, schematic_top)
    apply_tolerances(job.control.tolerances, [layout_netlist, reference])
    engine.same_circuits(layout_top.name, schematic_top.name)
    [layout_top.name, schematic_top.name]
  end

  def self.deck_comparison_line(job, deck)
    "lvs: layout #{shown(job.layout)} against schematic #{shown(job.schematic)}, subcircuit " \
      "#{job.control.subcircuit}, with the LVS deck #{shown(deck)}"
  end

  # The lines that end lvs's verdict: the summary, where to see the results, and the log on a
  # mismatch, when there is one.
  def self.lvs_closing_lines(job, matched, counts, tops, written:, log:)
    lines = ["lvs: #{Verdict.summary(matched, *tops, counts)}"]
    if written
      lines << "lvs: to see it over the layout: " \
               "#{viewer_line(shown(job.layout || "#{job.layout_name}.gds"), "-mn", shown(job.lvsdb))}  (the netlist browser)"
    end
    lines << "lvs: the page for a browser: #{shown(Pages.page_path(job.lvsdb))}"
    lines << "lvs: KLayout's log: #{shown(log)}" if log && !matched
    lines
  end

  # What follows the page on the screen: the summary (with a second comparison, both verdicts
  # and whether they agree, in its place), where to see the results, the log when the two
  # together do not match. second: netgen's Result, or nil.
  def self.verdict_lines(job, matched, counts, tops, second, written:, log:)
    lines = lvs_closing_lines(job, Verdict.together(matched, second), counts, tops, written: written, log: log)
    second ? both_lines(matched, counts, second, *tops) + lines.drop(1) : lines
  end

  # Both comparisons said: one line each, netgen's differences below its line, then the verdict,
  # for the screen in place of the summary line of KLayout's alone.
  def self.both_lines(matched, counts, second, layout_top, schematic_top)
    word = ->(yes) { yes ? "MATCH" : "MISMATCH" }
    lines = ["lvs: KLayout's comparison: #{word.call(matched)} (#{counts})",
             "lvs: netgen's comparison: #{word.call(second.matched)}", *Netgen.screen_lines(second, screen_columns)]
    if matched == second.matched
      lines << "lvs: #{Verdict.summary(matched, layout_top, schematic_top, counts)}" << "lvs: netgen agrees"
    else
      lines << "lvs: DISAGREE - the two comparisons disagree: KLayout's says #{word.call(matched)}, netgen's says " \
               "#{word.call(second.matched)}; the layout #{layout_top} is not shown to be the schematic #{schematic_top}"
    end
  end

  # The second comparison's program and setup file, looked for before the first comparison runs
  # (by lvs in KLayout, and by lvs under plain Ruby before it shows a kept run). netgen has no
  # native Windows build.
  def self.netgen_inputs(job)
    job.netgen = Paths.windows? ? nil : Netgen.program
    job.netgen or stop("#{shown(job.control.path)} asks for a second comparison by netgen, which is not installed " \
                       "(Debian package #{Netgen::PACKAGE})")
    return if job.control.netgen.empty?
    job.netgen_setup = find(File.dirname(job.control.path), job.control.netgen) or
      stop("netgen's setup file #{job.control.netgen} named in #{shown(job.control.path)} not found")
  end

  # netgen's comparison of the extraction with the schematic's subcircuit, from the files as they
  # are, started: a Netgen::Comparison, whose result is a Netgen::Result or Netgen::Failed. kept:
  # the parts of a kept run, whose comparison serves when it is of the very same inputs.
  def self.netgen_comparison(job, layout_top, schematic_top, kept: nil)
    inputs = Netgen.inputs(extraction: job.netgen_extraction, layout_top: layout_top,
                           schematic: job.schematic, schematic_top: schematic_top,
                           setup: job.netgen_setup, tolerances: job.control.tolerances,
                           find: ->(dir, name) { find(dir, name) })
    # netgen's folder and process are the run's, for the starter to remove and end when the run
    # ends while netgen works.
    Netgen::Comparison.new(job.netgen, inputs, kept, listed: ->(kind, what) { Results.list(kind, what) })
  end

  # The lines of the tolerances that a deck's comparison of the two netlists used, and of its
  # verdict, for the screen.
  def self.deck_verdict(job, netlists, circuits)
    tolerance_lines(job.control.tolerances, netlists, ", in place of the deck's own for the class") +
      Verdict.screen_lines(circuits, screen_columns)
  end
end
