function J = central_differences(f, x, h)
% CENTRAL_DIFFERENCES  Jacobian of f at x by central differences.
%   J = CENTRAL_DIFFERENCES(F, X) returns numel(F(X)) x numel(X): column k
%   is (F(X + s e_k) - F(X - s e_k)) / (2 s) with the step
%   s = eps^(1/3) * max(1, |X(k)|). CENTRAL_DIFFERENCES(F, X, H) takes the
%   step s = H for every k (a power of two keeps X(k) +- H exact). The
%   division is by the difference actually taken after rounding.
y = f(x);
J = zeros(numel(y), numel(x));
for k = 1:numel(x)
  if nargin < 3
    s = eps^(1/3) * max(1, abs(x(k)));
  else
    s = h;
  end
  xp = x;
  xm = x;
  xp(k) = x(k) + s;
  xm(k) = x(k) - s;
  J(:, k) = reshape(f(xp) - f(xm), [], 1) / (xp(k) - xm(k));
end
end
