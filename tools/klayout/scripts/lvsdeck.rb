# The KLayout LVS engine as NLE and lvs run it: a line on the screen for each stage of the deck
# as it finishes, and the hooks that let a kit's LVS deck (one that extracts and compares in one
# script) run unchanged: for NLE it only extracts, for lvs the layout's top circuit is paired
# with the schematic's subcircuit before the deck aligns or compares.
load File.join(File.dirname(File.expand_path(__FILE__)), "common.rb")

module Korax
  module LvsStages
    def extract_devices(*args)
      result = super
      extractor = args.first
      Korax.finished("devices #{extractor.respond_to?(:name) ? extractor.name : ""} extracted".squeeze(" "))
      result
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
      Korax.finished("circuits aligned")
      result
    end

    def compare(*args)
      @korax_before_compare&.call(self)
      @korax_compared = super
      Korax.finished("compared with the schematic")
      @korax_compared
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
