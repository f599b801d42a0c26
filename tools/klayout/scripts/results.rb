# The adapter's results: each written under a temporary name beside its place, checked, synced
# to the disk and only then renamed into its place, so that a result is whole or not there at
# all; and the one line, naming the user's file, that a disk's refusal ends the adapter with.
require_relative "session"
require_relative "pages"

module Korax
  # What a refusal of the disk (an errno) means to the user who wanted file written or removed.
  def self.disk_refusal(errno, file, doing = "write")
    case errno
    when Errno::ENOSPC::Errno, Errno::EDQUOT::Errno then "no space left on the disk for #{file}"
    when Errno::EROFS::Errno then "cannot #{doing} #{file}: the disk is read-only"
    when Errno::EACCES::Errno, Errno::EPERM::Errno then "cannot #{doing} #{file}: the directory is not writable"
    else "cannot #{doing} #{file}: #{SystemCallError.new(nil, errno).message.sub(/\A\w/, &:downcase)}"
    end
  end

  # The errno of a failed file operation: Ruby's own error, or KLayout's message of one
  # ("Write error on file: PATH (errno=28)"); nil for any other error.
  def self.errno_of(error)
    return error.errno if error.is_a?(SystemCallError)
    error.message.to_s[/\(errno=(\d+)\)/, 1]&.to_i
  end

  # Runs the block, which writes (or removes) the file that the user knows as name; a refusal of
  # the disk ends the adapter with the line that names it.
  def self.on_disk(name, doing = "write")
    yield
  rescue StandardError => e
    errno = errno_of(e) or raise
    stop(disk_refusal(errno, name, doing))
  end

  # The results of one run. The starter's list (the file $temps) is told each temporary name as
  # it is taken ("temp PATH"), the moment that nothing of an earlier run is left ("began"), each
  # result put in place ("result PATH") and, by the adapter, the run's ordinary end ("done"):
  # whatever is unfinished when KLayout ends is removed, and when a signal or a crash ended the
  # run early, its results go as well (../RUNS.md).
  class Results
    # What a temporary name holds until the result is written into it. KLayout (0.28) loses the
    # error of the last block of a file it writes, and then puts back the file that it had found
    # under the name: this text found there afterwards tells that the result was not written.
    PLACEHOLDER = "an unfinished result of a KORAX adapter\n".b
    # More than the last block of KLayout's writers, so that room for it tells that a lost write
    # did not fail for lack of room.
    PROBE = 128 * 1024

    # outputs: what the run reads and writes (outputs.rb). Results of an earlier run go first,
    # so that a failed or interrupted run leaves none.
    def initialize(name, outputs)
      @temporary = {}
      @known_as = {}
      @committed = []
      Korax.session.results = self
      Results.remove_earlier(name, outputs)
      began
      Korax.refuse_noted_input
    end

    # Removes the results of an earlier run, the pictures of its pages with them, but never a
    # file that the run reads: a result that would replace one is refused.
    def self.remove_earlier(name, outputs)
      outputs.finals.each do |final|
        outputs.inputs.each do |what, path|
          next unless path && File.exist?(final) && File.identical?(final, path)
          Korax.stop("the output #{Korax.shown(final)} would replace the #{what} #{Korax.shown(path)}; " \
                     "#{name} writes no result over its own input")
        end
      end
      outputs.finals.each do |final|
        Korax.on_disk(Korax.shown(final), "remove the earlier") { File.delete(final) if File.exist?(final) }
      end
      outputs.pages.each { |page| Pages.clear_pictures(page) }
    end

    # Whether nothing of an earlier run is left.
    def began?
      @began
    end

    # known_as: the result the user knows a scratch file by, when final is none of the user's
    # (the kit's own log, which goes into the adapter's).
    def temporary(final, known_as: nil)
      @known_as[final] = known_as if known_as
      @temporary[final] ||= begin
        temp = File.join(File.dirname(final), ".#{File.basename(final)}.#{Process.pid}.tmp")
        # KLayout moves a file it replaces aside under this name while it writes.
        list("temp", temp, "temp", "#{temp}.~backup")
        temp
      end
    end

    # The temporary name of a result that KLayout writes, holding the placeholder until then.
    def for_klayout(final)
      temp = temporary(final)
      Korax.on_disk(Korax.shown(final)) { File.binwrite(temp, PLACEHOLDER) }
      temp
    end

    # Whether something was written under final's temporary name. A write that KLayout lost ends
    # the adapter with the disk's refusal.
    def written?(final)
      temp = @temporary[final]
      return false unless temp && File.exist?(temp)
      return true unless File.file?(temp) && File.size(temp) == PLACEHOLDER.size && File.binread(temp) == PLACEHOLDER
      Korax.on_disk(Korax.shown(final)) { probe(temp) }
      false
    end

    # Puts a finished result (a file, or a folder of files) in its place, synced; false when
    # nothing was written to it.
    def commit(final)
      return false unless written?(final)
      temp = @temporary[final]
      Korax.on_disk(Korax.shown(final)) do
        Korax.sync(temp)
        # Listed first, so that no signal finds the result in place but not on the list.
        list("result", final)
        File.rename(temp, final)
        Korax.sync_directory(File.dirname(final))
      end
      @committed << final
      true
    end

    # Asks the disk for the room that a lost write needed; a refusal is raised.
    def probe(temp)
      File.open(temp, "ab") do |file|
        file.write("\0".b * PROBE)
        file.fsync
      end
    ensure
      File.truncate(temp, PLACEHOLDER.size) if File.exist?(temp)
    end

    # The result, as the user knows it, whose temporary name path is, or nil.
    def final_of(path)
      final = @temporary.key(path) || @temporary.key(path.to_s.delete_suffix(".~backup"))
      final && known_as(final)
    end

    # Each temporary name with the result it is known by.
    def each_temporary
      @temporary.each { |final, temp| yield known_as(final), temp }
    end

    # Removes what is unfinished; a folder (a page's pictures) goes with all it holds.
    def discard
      @temporary.each_value { |temp| FileUtils.rm_rf([temp, "#{temp}.~backup"]) }
    end

    # Removes the results of this run put in place so far: a run that fails leaves none.
    def withdraw
      FileUtils.rm_rf(@committed)
      @committed.clear
    end

    # Tells the starter the run ended as it should: its results stand. A run that a signal
    # reached never says so.
    def done
      list("done") unless Korax.interrupted?
    end

    # Tells the starter that a signal came, where nothing ended KLayout at once.
    def interrupted
      list("interrupted")
    end

    private

    # Tells the starter that nothing of an earlier run is left, and lets the signals through
    # that it held back until now.
    def began
      Korax.let_signals_through
      @began = true
      list("began")
    end

    def known_as(final)
      @known_as.fetch(final, final)
    end

    def list(*words)
      Results.list(*words)
    end

    # Appends entries (kind, path pairs) to the starter's list; nothing outside a starter's run.
    def self.list(*words)
      return if $temps.to_s.empty?
      File.open($temps.to_s, "a") { |file| words.each_slice(2) { |entry| file.puts(entry.join(" ")) } }
    end
  end

  # The signals that end a run from outside.
  SIGNALS = %w[INT TERM HUP].freeze

  # From here on a signal ends the run. Those that the starter held back (KLayout, or the plain
  # Ruby of the kept verdict, starts with them ignored) now end it at once, out of reach of any
  # Ruby code that could swallow them. Where nothing held them back (Windows) a signal is raised
  # as Ruby raises it, and noted.
  def self.let_signals_through
    SIGNALS.each do |name|
      # Held back by the starter, or ending KLayout at once already. The handler comes first,
      # so that no instant lets a signal end plain Ruby unsaid.
      previous = Signal.trap(name) { interrupted(name) }
      Signal.trap(name, "SYSTEM_DEFAULT") if %w[IGNORE SYSTEM_DEFAULT].include?(previous)
    rescue ArgumentError # a signal that the host does not have
      nil
    end
  end

  def self.interrupted(name)
    session.interrupted = true
    session.results&.interrupted
    raise name == "INT" ? Interrupt : SignalException.new(name)
  end

  def self.interrupted?
    session.interrupted
  end

  # What the user calls the adapter's screen when it is redirected.
  SCREEN = "the standard output"

  # Runs the block, which writes to the screen; a refusal (the output redirected to a full disk,
  # a pipe closed) ends the adapter with the line that says so.
  def self.on_screen
    yield
  rescue SystemCallError, IOError => e
    errno = errno_of(e) or raise
    stop(disk_refusal(errno, SCREEN))
  end

  # The data of a file, or of the files in a folder, on the disk.
  def self.sync(path)
    if File.directory?(path)
      Dir.children(path).each { |entry| sync(File.join(path, entry)) }
      sync_directory(path)
    else
      File.open(path, "r+b", &:fsync)
    end
  end

  # The renames in dir kept by the disk. Windows keeps them without being asked; a file system
  # that cannot sync a directory keeps them as it does.
  def self.sync_directory(dir)
    return if File::ALT_SEPARATOR
    File.open(dir, File::RDONLY) do |handle|
      handle.fsync
    rescue Errno::EINVAL, Errno::ENOTSUP
      nil
    end
  end
end
