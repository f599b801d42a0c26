# lvs's page: LAYOUT.html beside LAYOUT.lvsdb, with the verdict, its summary, the tables of
# circuits, nets and devices as the screen shows them (those without a partner first), and on a
# mismatch a picture of the layout with what differs drawn over it.
require_relative "pages"
require_relative "verdict"

module Korax
  module Pages
    # lvs's page and its pictures, beside the results database.
    def self.lvs_files(job)
      Files.new(job.results, page_path(job.lvsdb))
    end

    # The page's picture and tables, made while the comparison is at hand (a deck's engine takes
    # it with it when it ends). circuits: the verdict's (verdict.rb), their source the
    # comparison's pairs; database: the extraction with its shapes, for the picture, nil when
    # there is none.
    def self.lvs_details(job, circuits, database, matched:)
      details = matched ? +"" : lvs_picture(lvs_files(job), circuits, database, job)
      # Beside netgen's tables, KLayout's say whose they are.
      engine = job.control.netgen ? "KLayout" : nil
      Verdict.page_order(circuits).each { |circuit| details << lvs_circuit(circuit, engine: engine) }
      details
    end

    # The page, once the results are written: details from lvs_details; tops: the names of the
    # layout's and the schematic's circuit.
    def self.lvs(files, job, details, matched:, summary:, tops:)
      written = job.results.written?(job.lvsdb)
      lvsdb = Korax.shown(job.lvsdb)
      layout = job.layout ? Korax.shown(job.layout) : "#{job.layout_name}.gds"
      facts_rows = [["Layout", html(layout)],
                    ["Schematic", "#{html(Korax.shown(job.schematic))}, subcircuit #{html(job.control.subcircuit)}"],
                    ["Control file", html(Korax.shown(job.control.path))],
                    ["Compared", html(now)]]
      if written
        facts_rows << ["Results", "#{html(lvsdb)}, for the viewer's netlist browser: " \
                                  "<code>#{html(Korax.viewer_line(layout, "-mn", lvsdb))}</code>"]
      end
      body = facts(facts_rows)
      body << %(<p class="verdict">#{html(Verdict.summary(matched, *tops, summary))}.</p>\n)
      files.write("LVS of #{job.layout_name}: #{matched ? "MATCH" : "MISMATCH"}", body + details)
    end

    # netgen's comparison added to the page drawn (or kept) for KLayout's: what it says, whether
    # the two agree, and its table of what differs.
    def self.second_comparison(job, matched, second)
      page = job.results.temporary(page_path(job.lvsdb))
      word = ->(yes) { yes ? "MATCH" : "MISMATCH" }
      said = if matched == second.matched
               "netgen agrees: #{word.call(matched)}."
             else
               "The two comparisons disagree: KLayout's says #{word.call(matched)}, netgen's says " \
                 "#{word.call(second.matched)}."
             end
      section = %(<h2>Second comparison, by netgen: #{word.call(second.matched)}</h2>\n<p class="verdict">#{html(said)}</p>\n)
      second.differing.each { |circuit| section << lvs_circuit(circuit, table: "netgen", engine: "netgen") }
      text = File.read(page)
      # The page's title says what the two say together.
      unless matched == second.matched
        text = text.gsub(%r{(<(title|h1)>[^<]*: )(?:MATCH|MISMATCH)(</\2>)}) { "#{$1}DISAGREE#{$3}" }
      end
      at = text.index("<h2>") || text.rindex("</body>")
      File.write(page, text.insert(at, section))
    end

    # A circuit pair's table as the verdict words it, each row's reasons beside its verdict;
    # engine: the comparison's, named in the heading where a page has two.
    def self.lvs_circuit(circuit, table: "pairs", engine: nil)
      title, reasons, rows = Verdict.table(circuit)
      title = "#{engine}'s comparison, #{title}" if engine
      cells = rows.map do |kind, layout, schematic, verdict, why, corresponds|
        %(<tr#{corresponds ? "" : ' class="bad"'}><td>#{html(kind)}</td><td>#{html(layout)}</td>) +
          %(<td>#{html(schematic)}</td><td>#{html(verdict)}</td><td>#{why.map { |r| html(r) }.join("<br> ")}</td></tr>\n)
      end
      "<h2>#{html(title)}</h2>\n#{reasons.map { |r| "<p>#{html(r)}</p>\n" }.join}<table class=\"#{table}\">\n" \
        "<tr><th>Kind</th><th>Layout</th><th>Schematic</th><th>Verdict</th><th>Why</th></tr>\n#{cells.join}</table>\n"
    end

    # The layout with the nets and devices of the layout's side that have no partner, or whose
    # partner differs, drawn over it: each net in a colour of its own with its name, each device
    # framed and named in the colour of what is wrong with it. What only the schematic has has
    # no place on the layout.
    def self.lvs_picture(files, circuits, database, job)
      job.layout or return "<p>No picture: the layout #{html(job.layout_name)}.gds is not there.</p>\n"
      unless database
        return "<p>No picture: the extraction that was compared has no shapes " \
               "(NLE leaves them in #{html(job.layout_name)}.l2n beside the extraction).</p>\n"
      end
      shapes = NetShapes.new(database)
      nets = []
      devices = []
      circuits.each do |circuit|
        pair = circuit.source
        next unless pair.first
        circuit.rows.each do |row|
          kind = row.kind
          item = row.source
          next if item.first.nil? || Verdict.matched?(row) || !%w[net device].include?(kind)
          found = kind == "net" ? shapes.net(pair.first, item.first) : shapes.device(pair.first, item.first)
          next unless found
          if kind == "net"
            nets << Drawn.new(row.layout, *found, row.schematic.nil?)
          else
            # Named without its class and values, which the tables give.
            devices << Drawn.new(row.layout.split(" ").first, *found, row.schematic.nil?)
          end
        end
      end
      drawing = Drawing.new(job.layout)
      window = Drawing.window(drawing.extent, *OVERVIEW, 1.05)
      path, address = files.picture("differences.png")
      drawing.draw(path, OVERVIEW, window, difference_marks(nets, devices, window))
      figure(address, OVERVIEW, "The layout #{job.layout_name} with what does not match drawn over it",
             difference_caption(nets, devices, differing_pins(circuits)))
    end

    # The pins that do not match, which the picture does not draw, as [circuit, pin, what is wrong].
    def self.differing_pins(circuits)
      circuits.flat_map do |circuit|
        Array(circuit.rows).select { |row| row.kind == "pin" && !Verdict.matched?(row) }.map do |row|
          said = if row.layout.nil? then "no partner in the layout"
                 elsif row.schematic.nil? then "no partner in the schematic"
                 else "differs from its partner"
                 end
          [Verdict.readable(circuit.layout || circuit.schematic), Verdict.readable(row.layout || row.schematic), said]
        end
      end
    end

    # A net or device of the picture: its name, box and shapes, whether it has no partner, and
    # the colour it is drawn in.
    Drawn = Struct.new(:name, :box, :polygons, :alone, :colour)

    # The marks of the picture. The view draws a higher colour over a lower one: the smaller
    # nets get the higher colours, and the devices, framed in the colour of no partner or of
    # differing values, higher ones still. Each is named beside its shapes.
    def self.difference_marks(nets, devices, window)
      by_size = nets.sort_by { |net| -net.box.area }
      # Below yellow, so that no net takes a colour like the devices'.
      below = colours(nets.size) { |colour| colour < "#ffff00" }.sort
      by_size.zip(below) { |net, colour| net.colour = colour }
      devices.each { |device| device.colour = device.alone ? DEVICE_ALONE : DEVICE_DIFFERS }
      marks = nets.flat_map { |net| net.polygons.map { |polygon| [polygon, net.colour, true] } }
      frames = (devices + by_size.reverse).map { |drawn| [drawn.box, drawn.colour] }
      names = (nets + devices).map do |drawn|
        widest = drawn.polygons.max_by { |polygon| polygon.bbox.area }
        at = (widest ? widest.bbox : drawn.box).center
        [RBA::DText.new(drawn.name, RBA::DTrans.new(RBA::DVector.new(at.x, at.y))), drawn.colour, false]
      end
      marks + Drawing.frames(frames, window, OVERVIEW) + names
    end

    def self.difference_caption(nets, devices, pins = [])
      if nets.empty? && devices.empty?
        return "Nothing of the layout's side differs: what has no partner is in the schematic only." if pins.empty?
        return "No net or device of the layout differs; its pins do: #{pins_said(pins)}. The tables give them."
      end
      said = ->(drawn) { drawn.alone ? "no partner" : "differs from its partner" }
      entries = nets.map { |net| [net.colour, "net #{net.name} (#{said[net]})"] }
      devices.group_by(&:colour).each do |colour, group|
        entries << [colour, "#{group.size == 1 ? "device" : "devices"} #{group.map(&:name).join(", ")} (#{said[group.first]})"]
      end
      "The layout's nets and devices that do not match: #{legend(entries)}. " \
        "Those of the schematic without a partner are in the tables only." +
        (pins.empty? ? "" : " Pins that do not match: #{pins_said(pins)}.")
    end

    # "VPB and VPWR of inv_1 (no partner in the layout)", a group for each circuit and wrong.
    def self.pins_said(pins)
      pins.group_by { |circuit, _, said| [circuit, said] }.map do |(circuit, said), group|
        names = group.map { |_, pin, _| pin }
        names = names.size == 1 ? names.first : "#{names[0..-2].join(", ")} and #{names.last}"
        html("#{names} of #{circuit} (#{said})")
      end.join("; ")
    end

    # The shapes of the extraction's nets and devices, in micrometres where the top cell has them.
    # The comparison hands out its circuits, nets and devices as constants; they are looked up in
    # the extraction's netlist for what only its own objects tell (their circuit, its instances).
    class NetShapes
      def initialize(database)
        @database = database
        @netlist = database.netlist
        @dbu = database.internal_layout.dbu
        @layers = database.layer_names.map { |name| database.layer_by_name(name) }.compact
        @budget = MAX_NET_SHAPES
        @to_top = {}
      end

      # [box, polygons] of a net; the polygons stop once the picture has its fill of them.
      def net(circuit, net)
        circuit = @netlist.circuit_by_name(circuit.name) or return nil
        net = circuit.net_by_cluster_id(net.cluster_id) or return nil
        trans = to_top(circuit)
        polygons = []
        box = RBA::DBox.new
        @layers.each do |layer|
          @database.shapes_of_net(net, layer, true).each do |polygon|
            shape = polygon.to_dtype(@dbu).transformed(trans)
            box += shape.bbox
            next if @budget <= 0
            @budget -= 1
            polygons << shape
          end
        end
        box.empty? ? nil : [box, polygons]
      end

      # [box, polygons] of a device: its terminals' shapes, or where it sits when it has none.
      def device(circuit, device)
        circuit = @netlist.circuit_by_name(circuit.name) or return nil
        abstract = device.device_abstract
        cell = abstract && @database.internal_layout.cell(abstract.cell_index)
        box = cell && !cell.dbbox.empty? ? cell.dbbox : RBA::DBox.new(0, 0, 0, 0)
        [box.transformed(to_top(circuit) * device.trans), []]
      end

      private

      # A circuit below the top is shown where its first instance puts it.
      def to_top(circuit, depth = 0)
        @to_top[circuit.name] ||= begin
          parent = nil
          circuit.each_ref { |subcircuit| parent ||= subcircuit }
          if parent.nil? || depth > 100
            RBA::DCplxTrans.new
          else
            to_top(parent.circuit, depth + 1) * parent.trans
          end
        end
      end
    end
  end
end
