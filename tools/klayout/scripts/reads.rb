# What a run of a deck reads besides what the adapter hands it, so that a kept run can be bound to
# all of it: every file it opens, reads, loads or requires, or asks after (whether it is there),
# every environment variable it looks up (the whole environment when it takes all of it), and
# what cannot be bound at all (a folder's listing, a command it runs, a socket, a device), which
# the run then names as the reason it is not kept. Plain Ruby: the hooks sit on File, IO, Dir,
# Kernel, Process and ENV, and take note only while a block runs under Reads.during.
require_relative "kept"

module Korax
  class Reads
    # The run's own unfinished files (".NAME.PID.tmp"): bound by what they are made from.
    OWN_FILE = %r{(\A|/)\.[^/]+\.\d+\.tmp(\.~backup)?\z}

    # files: absolute path => what it held when first read ("missing" when it was not there);
    # variables: name => the value looked up (nil when it was not set); environment: the whole
    # environment, when the run took all of it; unbound: why the run cannot be bound, or nil.
    attr_reader :files, :variables, :environment, :unbound

    # bound: the files that the key holds on their own (the layout), not taken again here.
    def initialize(bound: [])
      @bound = bound.map { |path| File.expand_path(path) }
      @files = {}
      @variables = {}
      @environment = nil
      @unbound = nil
    end

    class << self
      # The reads of the block that runs now, or nil.
      attr_reader :current

      # Runs the block, noting what it reads; returns the block's value. The Ruby files that it
      # made Ruby load with require or require_relative are taken as Ruby lists them. Nested
      # runs note into the outermost.
      def during(reads)
        return yield if @current
        before = $LOADED_FEATURES.dup
        @current = reads
        begin
          yield
        ensure
          @current = nil
          ($LOADED_FEATURES - before).each { |feature| reads.file(feature) if File.file?(feature) }
        end
      end

      # Calls the block with the reads of the run, outside the hooks' own work: the digest of a
      # file read is not itself a read.
      def note
        reads = @current or return yield(nil)
        @current = nil
        begin
          yield reads
        ensure
          @current = reads
        end
      end
    end

    # A library that the run requires, as Ruby lists the files it loaded; what Ruby's own
    # library code looks at to find them (the installed gems' descriptions, folders) is not the run's.
    def self.requiring
      before = $LOADED_FEATURES.dup
      loaded = note { yield }
      note do |reads|
        ($LOADED_FEATURES - before).each { |feature| reads.file(feature) if File.file?(feature) }
      end
      hook_sockets
      loaded
    end

    # A file is bound by its content, a folder by its existence; a pipe, a device or a socket
    # gives what is not in the file system.
    def file(path)
      full = File.expand_path(path.to_s)
      return if @files.key?(full) || @bound.include?(full) || full.match?(OWN_FILE)
      state = Kept.digest(full)
      return cannot("read #{full}, which is not a regular file") if state == "not a regular file"
      @files[full] = state
    end

    def variable(name)
      @variables[name.to_s] = ENV.fetch(name.to_s, nil) unless @variables.key?(name.to_s)
    end

    def whole_environment
      @environment ||= ENV.to_h.sort.to_h
    end

    # Nothing of the run is kept: what it read cannot be told again later.
    def cannot(why)
      @unbound ||= why
    end

    # What the run read, for the kept run's key: files by path, variables by name.
    def to_h
      { "files" => @files.keys, "variables" => @variables.keys, "environment" => !@environment.nil? }
    end

    # The key's entries of what the run read, as it read them.
    def known
      @files.transform_keys { |file| "file #{file}" }.merge(@variables.transform_keys { |name| "variable #{name}" })
                .merge(@environment ? { "environment" => @environment } : {})
    end

    # A file the run opened: read unless the mode only writes or appends.
    def self.opened(name, mode = nil, options = {})
      return if name.is_a?(Integer) || name.respond_to?(:fileno)
      mode = options[:mode] || mode
      writes = case mode
               when Integer then (mode & (File::WRONLY | File::RDWR)) == File::WRONLY
               when String then mode.match?(/\A[wa][^+]*\z/)
               else false
               end
      note { |reads| reads.file(name) } unless writes
    end

    # A file that KLayout reads itself, named by the running deck.
    def self.read_by_klayout(name)
      note { |reads| reads.file(name) } if current && name.is_a?(String)
    end

    # A name given to IO's readers: "|command" runs a command.
    def self.io_name(name)
      if name.to_s.start_with?("|")
        note { |reads| reads.cannot("ran the command #{name.to_s[1..].strip}") }
      else
        note { |reads| reads.file(name) }
      end
    end

    module FileHooks
      def open(name, mode = nil, *rest, **options, &block)
        Reads.opened(name, mode, options) if Reads.current
        super
      end

      def new(name, mode = nil, *rest, **options, &block)
        Reads.opened(name, mode, options) if Reads.current && !name.is_a?(Integer)
        super
      end

      # read, binread, readlines and foreach of File are IO's, which IOHooks notes.

      %i[exist? file? directory? size? zero? empty? readable? size].each do |question|
        define_method(question) do |name, *rest|
          Reads.note { |reads| reads.file(name) } if Reads.current && !name.respond_to?(:fileno)
          super(name, *rest)
        end
      end
    end

    module IOHooks
      %i[read binread readlines foreach].each do |reader|
        define_method(reader) do |name, *rest, **options, &block|
          Reads.io_name(name) if Reads.current
          super(name, *rest, **options, &block)
        end
      end

      def popen(*args, **options, &block)
        Reads.note { |reads| reads.cannot("ran a command (IO.popen)") } if Reads.current
        super
      end
    end

    module DirHooks
      %i[[] glob entries children each_child foreach open new empty?].each do |lister|
        define_method(lister) do |*args, **options, &block|
          Reads.note { |reads| reads.cannot("listed a folder (Dir.#{lister})") } if Reads.current
          super(*args, **options, &block)
        end
      end

      def exist?(name)
        Reads.note { |reads| reads.file(name) } if Reads.current
        super
      end
    end

    # Kernel's own: load of a Ruby file, the ways to run a command, open of "|command".
    module KernelHooks
      def require(name)
        Reads.current ? Reads.requiring { super } : super
      end

      def load(name, *rest)
        if Reads.current
          path = File.expand_path(name.to_s)
          path = $LOAD_PATH.map { |dir| File.expand_path(name.to_s, dir) }.find { |p| File.file?(p) } || path unless File.file?(path)
          Reads.note { |reads| reads.file(path) }
        end
        super
      end

      def open(name, *rest, **options, &block)
        Reads.io_name(name) if Reads.current && name.is_a?(String)
        super
      end

      %i[` system spawn exec fork].each do |runner|
        define_method(runner) do |*args, **options, &block|
          Reads.note { |reads| reads.cannot("ran a command (#{runner})") } if Reads.current
          super(*args, **options, &block)
        end
      end
      private :require, :load, :open, :`, :system, :spawn, :exec, :fork
    end

    module ProcessHooks
      %i[spawn exec fork].each do |runner|
        define_method(runner) do |*args, **options, &block|
          Reads.note { |reads| reads.cannot("ran a command (Process.#{runner})") } if Reads.current
          super(*args, **options, &block)
        end
      end
    end

    # ENV by name, or whole: each, to_h, keys and the rest that show every variable.
    module EnvHooks
      %i[[] fetch key? has_key? include? member? assoc].each do |by_name|
        define_method(by_name) do |name, *rest, &block|
          Reads.note { |reads| reads.variable(name) } if Reads.current
          super(name, *rest, &block)
        end
      end

      def values_at(*names)
        Reads.note { |reads| names.each { |name| reads.variable(name) } } if Reads.current
        super
      end

      def slice(*names)
        Reads.note { |reads| names.each { |name| reads.variable(name) } } if Reads.current
        super
      end

      %i[each each_pair each_key each_value to_h to_hash to_a keys values select filter reject
         key value? has_value? rassoc invert inspect size length empty? filter_map].each do |whole|
        define_method(whole) do |*args, &block|
          Reads.note(&:whole_environment) if Reads.current
          super(*args, &block)
        end
      end
    end

    # A socket's peer gives what the run read: it cannot be bound.
    module SocketHooks
      %i[new open for_fd tcp unix].each do |opener|
        define_method(opener) do |*args, **options, &block|
          Reads.note { |reads| reads.cannot("opened a socket") } if Reads.current
          super(*args, **options, &block)
        end
      end
    end

    # The socket classes, once a library has defined them.
    def self.hook_sockets
      [:BasicSocket, :Socket, :TCPSocket, :UNIXSocket, :UDPSocket].each do |name|
        next unless Object.const_defined?(name)
        owner = Object.const_get(name).singleton_class
        owner.prepend(SocketHooks) unless owner.ancestors.include?(SocketHooks)
      end
    end

    File.singleton_class.prepend(FileHooks)
    IO.singleton_class.prepend(IOHooks)
    Dir.singleton_class.prepend(DirHooks)
    Kernel.prepend(KernelHooks)
    Kernel.singleton_class.prepend(KernelHooks)
    Process.singleton_class.prepend(ProcessHooks)
    ENV.singleton_class.prepend(EnvHooks)
    hook_sockets
  end
end
