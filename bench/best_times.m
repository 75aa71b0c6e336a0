function t = best_times(f, repeats)
% BEST_TIMES  The least time of REPEATS calls of each function of F.
%   T = BEST_TIMES(F, REPEATS) calls the functions of the cell array F in
%   turn, REPEATS rounds, and returns each one's least time in seconds, so
%   that the functions see the same state of the host's allocator.
t = inf(1, numel(f));
for k = 1:repeats
  for j = 1:numel(f)
    tic;
    f{j}();
    t(j) = min(t(j), toc);
  end
end
end
