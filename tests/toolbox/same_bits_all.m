function ok = same_bits_all(a, b)
% SAME_BITS_ALL  Whether the arrays of the cells A and B have the same sizes
% and the same bits, signed zeros and NaN payloads included.
ok = numel(a) == numel(b);
for k = 1:numel(a)
  ok = ok && isequal(size(a{k}), size(b{k})) && ...
       isequal(typecast(a{k}(:), 'uint64'), typecast(b{k}(:), 'uint64'));
end
end
