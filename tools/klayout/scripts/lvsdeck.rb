# The KLayout LVS engine as NLE and lvs run it: a line on the screen for each stage of the deck
# as it finishes, and the hooks that let a kit's LVS deck (one that extracts and compares in one
# script) run unchanged: for NLE it only extracts, for lvs the layout's top circuit is paired
# with the schematic's subcircuit before the deck aligns or compares.
require_relative "common"

module Korax
  module LvsStages
    def extract_devices(*args)
      @korax_extracting = true
      result = super
      extractor = args.first
      Korax.devices_extracted(extractor.respond_to?(:name) ? extractor.name : nil)
      result
    end

    def connect(*args)
      @korax_extracting = true
      super
    end

    # Whether the deck made devices or connected layers: there is an extraction to write.
    def korax_extracting
      @korax_extracting
    end

    # The netlist, extracted at the first call.
    def netlist(*args)
      return super if @korax_extracted
      result = super
      @korax_extracted = true
      Korax.finished("nets connected")
      result
    end

    alias extracted_netlist netlist

    def align(*args)
      @korax_before_compare&.call(self)
      result = super
      Korax.finished("circuits aligned") unless @korax_aligned
      @korax_aligned = true
      result
    end

    def compare(*args)
      @korax_before_compare&.call(self)
      shown = !@korax_compared.nil?
      @korax_compared = super
      Korax.finished("compared with the schematic") unless shown
      @korax_compared
    end

    # A layout or a netlist that the deck names itself is read by KLayout, not through Ruby's
    # files: it is noted as read all the same.
    def source(*args)
      Reads.read_by_klayout(args.first)
      super
    end

    def schematic(*args)
      Reads.read_by_klayout(args.first)
      super
    end

    def report_lvs(*args)
      @korax_reported = true
      super
    end

    def korax_compared
      @korax_compared
    end

    def korax_reported
      @korax_reported
    end
  end

  # A kit's deck extracts its devices a class at a time, a hundred stages: the screen counts
  # them on one line, the log keeps a line for each.
  def self.devices_extracted(name)
    classes = session.device_classes += 1
    what = "devices #{name} extracted".squeeze(" ")
    session.log.line("  #{what}")
    finished(classes == 1 ? what : "devices extracted: #{classes} classes", fold: true)
  end

  # A deck that extracts and compares, run where there is no schematic: the comparison and what
  # belongs to it are left out, the extraction is done as the deck says.
  module ExtractOnly
    %i[schematic report_lvs align compare same_nets same_nets! same_circuits equivalent_pins
       blank_circuit same_device_classes].each do |name|
      define_method(name) { |*| nil }
    end
  end

  # before_compare, when given, is called once with the engine before the deck first aligns or
  # compares.
  def self.lvs_engine(description, extract_only: false, before_compare: nil)
    engine = LVS::LVSEngine.new
    engine.singleton_class.prepend(LvsStages)
    engine.singleton_class.prepend(ExtractOnly) if extract_only
    if before_compare
      done = false
      engine.instance_variable_set(:@korax_before_compare, lambda { |e|
        next if done
        done = true
        before_compare.call(e)
      })
    end
    engine._start(description)
    engine
  end
end
