function r = check_origin_accuracy(r)
% CHECK_ORIGIN_ACCURACY  The centred frame keeps the central inertia exact
% to rounding far from the origin (the table of the README).
rows = origin_accuracy_table();
for row = rows
  % Exact corners: the computation alone, a few roundings at any distance.
  r = expect_true(r, row.integerCentred <= 1e-15, ...
                  sprintf('integer corners at %g: centred error %.1e', row.distance, row.integerCentred));
  % Rounded corners: the corners themselves are off by eps * distance,
  % which moves the inertia relative to its size by that over the size
  % of the part (about 2); nothing else may be lost.
  bound = 1e-15 + 20 * eps * row.distance / 2;
  r = expect_true(r, row.rotatedCentred <= bound, ...
                  sprintf('turned box at %g: centred error %.1e, bound %.1e', ...
                          row.distance, row.rotatedCentred, bound));
end
far = rows(end);
r = expect_true(r, far.distance == 1e5 && far.rotatedCentred < 1e-11 && ...
                far.rotatedCentred < 1e-6 * far.rotatedAtOrigin, ...
                '1e5 from the origin: the centred frame gains more than six digits');
end
